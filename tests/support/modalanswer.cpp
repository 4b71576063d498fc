#include "modalanswer.h"

#include <QApplication>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace ModalAnswer {

void answerNext(std::function<void(QWidget *)> answer, int timeoutMs)
{
    auto *poll = new QTimer(qApp);
    auto waited = std::make_shared<int>(0);
    const int every = 10;
    poll->setInterval(every);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, waited, every, timeoutMs, answer = std::move(answer)] {
        QPointer<QWidget> box = QApplication::activeModalWidget();
        if (box && box->isVisible()) {
            poll->stop();
            answer(box);
            if (box && box->isVisible())
                box->close();
            poll->deleteLater();
            return;
        }
        *waited += every;
        if (*waited >= timeoutMs) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start();
}

}

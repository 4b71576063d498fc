/*
 * Polls every 10 ms for a visible modal widget, hands the first one to the callback and closes it
 * if it is still open afterwards.
 */
#include "modalanswer.h"

#include <QApplication>
#include <QPointer>
#include <QWidget>

AnswerNextModal::AnswerNextModal(std::function<void(QWidget *)> answer)
    : m_answer(std::move(answer))
{
    m_poll.setInterval(10);
    QObject::connect(&m_poll, &QTimer::timeout, [this] { look(); });
    m_poll.start();
}

void AnswerNextModal::look()
{
    QPointer<QWidget> box = QApplication::activeModalWidget();
    if (!box || !box->isVisible())
        return;
    // Stopped before the callback, which may run events itself: another tick would answer twice.
    m_poll.stop();
    m_answered = true;
    m_answer(box);
    if (box && box->isVisible())
        box->close();
}

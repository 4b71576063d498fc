#include "mainform.h"
#include "modalanswer.h"
#include "player.h"
#include "stuckserver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QTextStream>

#include <cstdio>
#include <thread>


// The main window in a process of its own, for a test that needs to see the process end:
// works from the app folder given as its argument and takes commands on its input, one a
// line: "play <folder>" opens that clip folder and plays it, "close" closes the window
// and answers the close question Yes. Says "shown" once the window is up, every "Show:"
// text, "close: answered", and "ended" once the window has been destroyed. Then it stays
// until the worker threads it let go have ended too, so that whatever they do once the
// file server answers them happens while the process still runs: "workers gone", or
// "workers still running" after half a minute (exit code 3).
int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "Usage: %s APP-FOLDER\n", argv[0]);
        return 2;
    }
    QTextStream out(stdout);
    int code = 0;
    {
        TFormMain window(QFile::decodeName(argv[1]));
        QObject::connect(window.player(), &Player::showTextChanged, &window, [&out](const QString &text) { out << text << Qt::endl; });

        QFile input;
        // Unbuffered: a line not read yet stays in the pipe and wakes the notifier again.
        if (!input.open(STDIN_FILENO, QIODevice::ReadOnly | QIODevice::Unbuffered))
            return 2;
        QSocketNotifier commands(input.handle(), QSocketNotifier::Read);
        QObject::connect(&commands, &QSocketNotifier::activated, &window, [&] {
            const QString line = QString::fromUtf8(input.readLine()).trimmed();
            if (line.startsWith(QLatin1String("play "))) {
                window.player()->OpenVideo(line.mid(5));
                window.player()->play();
            } else if (line == QLatin1String("close")) {
                const AnswerNextModal answer([&out](QWidget *box) {
                    if (auto *question = qobject_cast<QMessageBox *>(box); question && question->button(QMessageBox::Yes)) {
                        out << "close: answered" << Qt::endl;
                        question->button(QMessageBox::Yes)->click();
                    }
                });
                window.close();
            } else if (line.isEmpty() && input.atEnd()) {
                commands.setEnabled(false);
            }
        });

        window.show();
        out << "shown" << Qt::endl;
        code = app.exec();
    }
    // The window and its workers are gone: what is left of the process are threads that
    // were let go in a call the file system has not answered.
    out << "ended" << Qt::endl;
    const QDeadlineTimer patience(30'000);
    while (workerThreadsRunning() > 0) {
        if (patience.hasExpired()) {
            out << "workers still running" << Qt::endl;
            return 3;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    out << "workers gone" << Qt::endl;
    return code;
}

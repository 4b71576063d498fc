#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

#include <chrono>
#include <map>

class QTimer;

// Keeps track of the files and folders asked of the workers and not answered yet, and says
// which one has been waited for longest once that wait passes a second: on a file server
// that stopped answering, the user sees what the program waits for, and sees it go away
// when the answer comes.
class WaitWatch : public QObject
{
    Q_OBJECT

public:
    explicit WaitWatch(QObject *parent = nullptr);

    // A call that waits for `path` (a frame file or a folder) is being handed to a worker;
    // the number names the wait to end().
    quint64 begin(const QString &path);
    // Its answer has come.
    void end(quint64 call);

    bool idle() const { return m_waiting.empty(); }

    // Waits shorter than this are not worth a word.
    static constexpr std::chrono::milliseconds Patience{1000};

signals:
    // The path waited for longest, in the platform's form; empty when nothing is waited for
    // any more.
    void waitingFor(const QString &path);
    // Every call handed over has been answered.
    void allAnswered();

private:
    struct Wait
    {
        QString path;
        QElapsedTimer since;
    };
    void look();

    std::map<quint64, Wait> m_waiting; // by call, so the first is the oldest
    quint64 m_calls = 0;               // waits begun so far
    QTimer *m_look;
    QString m_said;
};

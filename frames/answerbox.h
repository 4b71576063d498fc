#pragma once

#include <QObject>

#include <deque>
#include <functional>
#include <mutex>

// Where worker threads leave their answers for the thread this object lives on, which runs
// them one by one from its event loop, in the order they came. The answers pass under a
// lock of our own, so that what a worker made is seen whole by the thread that uses it.
class AnswerBox : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // From any thread: `answer` runs on this object's thread, unless the object is gone first.
    void post(std::function<void()> answer);

private slots:
    void runOne();

private:
    std::mutex m_mutex;
    std::deque<std::function<void()>> m_answers;
};

#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>

class QObject;

// Carries the answers of worker threads to the thread that made the box, which runs them
// one by one from its event loop, in the order they came. Once the box is closed (by its
// owner's stop, or its end), what is left in it and whatever is posted later is dropped: a
// worker that was let go, stuck in a file system until after its owner has gone, reaches
// nothing. Workers post through the box's mail, which they keep alive themselves.
class AnswerBox
{
public:
    class Mail
    {
    public:
        // From any thread: `answer` runs on the box's thread, unless the box is closed first.
        void post(std::function<void()> answer);

    private:
        friend class AnswerBox;
        friend class AnswerRunner;
        void runOne();

        std::mutex m_mutex;
        std::deque<std::function<void()>> m_answers;
        QObject *m_receiver = nullptr; // the box's, on its thread; none once it is closed
    };

    AnswerBox();
    ~AnswerBox();
    AnswerBox(const AnswerBox &) = delete;
    AnswerBox &operator=(const AnswerBox &) = delete;

    const std::shared_ptr<Mail> &mail() const { return m_mail; }
    // Nothing is run from here on. Called on the box's thread.
    void close();

private:
    std::shared_ptr<Mail> m_mail = std::make_shared<Mail>();
    std::unique_ptr<QObject> m_receiver;
};

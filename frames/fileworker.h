#pragma once

#include "answerbox.h"
#include "workerthreads.h"

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// Runs the file-system calls that are not frames (reading the library, listing a clip's
// folder, testing for a folder or a file) on threads of its own, and brings each answer to
// the thread that made it, so that a file server that is slow or stopped answering never
// stops the window. One thread does, unless a call comes while every thread is on one: then
// another is started, so that a call on a stopped server does not hold up a call on the
// local disk. Calls may therefore be answered in another order than they were made.
class FileWorker
{
public:
    // Answers go to the thread that makes the worker, which starts at most `mostThreads`.
    explicit FileWorker(int mostThreads = 8);
    // Does not wait for a call that is stuck in the file system; its answer is dropped.
    ~FileWorker();
    FileWorker(const FileWorker &) = delete;
    FileWorker &operator=(const FileWorker &) = delete;

    // Runs `call` on a worker; `answer` gets its result on the thread that made this worker.
    template<typename Call, typename Answer>
    void run(Call call, Answer answer)
    {
        post([call = std::move(call), answer = std::move(answer)]() mutable -> std::function<void()> {
            return [answer = std::move(answer), result = call()]() mutable { answer(std::move(result)); };
        });
    }

    // Ends the threads as the destructor does, and says whether they were joined or let go;
    // no answer comes after it.
    WorkerThreads::Stopped stop();

private:
    // A call that returns its answer.
    using Task = std::function<std::function<void()>()>;
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<Task> tasks;
        int idle = 0; // threads waiting for a call
        bool stopping = false;
    };

    void post(Task task);
    static void work(Shared &shared, AnswerBox::Mail &answers);

    const int m_mostThreads;
    AnswerBox m_answers;
    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    WorkerThreads m_threads{"tavrel-files"};
};

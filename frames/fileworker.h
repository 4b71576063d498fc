#pragma once

#include "workerthreads.h"

#include <QMetaObject>
#include <QObject>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

// One thread for the file-system calls that are not frames: reading the library, listing a
// clip's folder, testing for a folder or a file. The GUI thread hands it calls and gets
// the answers as events, so that a file server that is slow or stopped answering never
// stops the window. Calls run one after the other, in the order they were handed over.
class FileWorker
{
public:
    FileWorker();
    // Does not wait for a call that is stuck in the file system.
    ~FileWorker();
    FileWorker(const FileWorker &) = delete;
    FileWorker &operator=(const FileWorker &) = delete;

    // Runs `call` on the worker; `answer` gets its result on the thread of `context`,
    // unless the worker or `context` is gone by then.
    template<typename Call, typename Answer>
    void run(QObject *context, Call call, Answer answer)
    {
        post([context, call = std::move(call), answer = std::move(answer)]() mutable -> std::function<void()> {
            auto result = call();
            return [context, answer = std::move(answer), result = std::move(result)]() mutable {
                QMetaObject::invokeMethod(context, [answer = std::move(answer), result = std::move(result)]() mutable { answer(std::move(result)); }, Qt::QueuedConnection);
            };
        });
    }

private:
    // A call that returns how to hand over its answer.
    using Task = std::function<std::function<void()>()>;
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable arrived;
        std::deque<Task> tasks;
        bool stopping = false;
    };

    void post(Task task);
    static void work(const std::shared_ptr<Shared> &shared);

    std::shared_ptr<Shared> m_shared = std::make_shared<Shared>();
    WorkerThreads m_thread;
};

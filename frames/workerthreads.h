#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Starts worker threads and ends them: joined once each has said it ended, but let go when
// one is stuck in a call that does not return: on a file server that stopped answering, a read may wait for minutes,
// and a program that is closing must not wait with it. Whatever such a thread still uses
// must be kept alive by the thread itself (the work it runs holds it).
class WorkerThreads
{
public:
    // What a stop did with the threads: waited for them to end and joined them, or let
    // them go because one had not ended within the patience. `outwaited` says that the
    // patience ran out before the last thread said it had ended: idle threads are told at
    // once and say so at once, so a stop of idle threads that waits out its patience has
    // lost a thread's word (and closing the window waits a quarter second for nothing).
    struct Stopped
    {
        int joined = 0;
        int letGo = 0;
        bool outwaited = false;
        Stopped &operator+=(const Stopped &other)
        {
            joined += other.joined;
            letGo += other.letGo;
            outwaited = outwaited || other.outwaited;
            return *this;
        }
    };

    // `name` names each thread for the system (at most 15 characters on Linux), so that a
    // debugger, top or a test can tell our workers from Qt's threads.
    explicit WorkerThreads(const char *name);
    ~WorkerThreads();
    WorkerThreads(const WorkerThreads &) = delete;
    WorkerThreads &operator=(const WorkerThreads &) = delete;

    // Starts `count` threads that each run `work` once.
    void start(int count, const std::function<void()> &work);
    int count() const { return int(m_threads.size()); }

    // Tells the work to end (`tell`, run while `mutex` is held), wakes the threads waiting
    // on `wake` for more, and finishes with the usual patience. A second stop has nothing
    // left to stop.
    Stopped stop(std::mutex &mutex, std::condition_variable &wake, const std::function<void()> &tell);

    // How long a closing program waits for a thread that is on a frame or a folder.
    static constexpr std::chrono::milliseconds Patience{250};

private:
    // After the work has been told to end: waits up to `patience` for every thread to say
    // it has ended, and lets go of them all unless every one has.
    Stopped finish(std::chrono::milliseconds patience);

    struct Running
    {
        std::mutex mutex;
        std::condition_variable ended;
        int threads = 0;
    };
    const char *m_name;
    std::shared_ptr<Running> m_running = std::make_shared<Running>();
    std::vector<std::thread> m_threads;
};

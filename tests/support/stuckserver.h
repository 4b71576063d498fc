#pragma once

#include <chrono>
#include <thread>

class SlowMount;

// Kills the file server when the test is still in this scope after a time no passing test
// takes: a call that holds the test's own thread (the fault these tests look for) then
// fails, and the test with it, instead of waiting for good on a server that waits for the
// test to end.
class StuckTestRescue
{
public:
    explicit StuckTestRescue(const SlowMount &mount, std::chrono::seconds limit = std::chrono::seconds(30));

private:
    std::jthread m_watch;
};

// Whether a timer of the test's own, on the GUI thread, ticks `count` times: it can only
// while nothing holds the event loop.
bool guiThreadTicks(int count = 20);

// The program's worker threads still running in this process: they name themselves
// "tavrel-...", as the main thread is named after the program. Threads let go while stuck
// in the file system run on once it answers.
int workerThreadsRunning();

#pragma once

#include "framepreparer.h"

#include <QImage>
#include <QSize>
#include <QString>

#include <condition_variable>
#include <list>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

// Worker threads that prepare the frames the player will ask for next, so that a tick
// only has to put a ready picture on show. The player says which frame files it wants,
// in the order it will ask for them; a job for a file no longer wanted is dropped and
// its picture never comes out. The workers share nothing with the player but the jobs,
// handed over under one lock; all other calls come from the player's thread.
class DecodeAhead
{
public:
    // `workers` threads; with none, nothing is prepared ahead.
    explicit DecodeAhead(int workers);
    ~DecodeAhead();
    DecodeAhead(const DecodeAhead &) = delete;
    DecodeAhead &operator=(const DecodeAhead &) = delete;

    int workers() const { return int(m_threads.size()); }

    // The frame files wanted next for a display of `cover` device pixels, in the order
    // they will be asked for; jobs for any others are dropped.
    void want(const std::vector<QString> &paths, QSize cover);

    // The frame prepared for `path` at `cover`, once a worker is done with it; nothing
    // when it was not wanted. The job is gone afterwards.
    std::optional<PreparedFrame> take(const QString &path, QSize cover);

    // A picture that is done with, for a later frame to be prepared in; kept only while
    // nobody else holds it.
    void giveBack(QImage picture);

    // A picture to prepare a frame in; null when none is spare.
    QImage spare();

    // The files of the jobs still wanted, in the order they will be asked for.
    std::vector<QString> pending();

    // Returns once no worker has a job to start or to finish: everything wanted is ready.
    void waitUntilReady();

private:
    struct Job
    {
        enum class State { Waiting, Working, Done };
        QString path;
        QSize cover;
        State state = State::Waiting;
        bool dropped = false; // no longer wanted while a worker was on it
        PreparedFrame frame;
    };

    void work();
    void keep(QImage picture);                 // with the lock held
    std::list<Job>::iterator wantedJob(const QString &path, QSize cover); // with the lock held
    std::list<Job>::iterator firstWaiting();   // with the lock held

    std::mutex m_mutex;
    std::condition_variable m_workArrived;
    std::condition_variable m_jobDone;
    std::list<Job> m_jobs; // in the order the frames will be asked for; dropped ones at the end
    std::vector<QImage> m_spare;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

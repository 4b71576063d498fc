#pragma once

#include <QHash>
#include <QString>

// What the benchmark reads about its own process, or about another one by its id (all of
// its threads), through Linux's /proc.

// Minor page faults so far: each is a page of memory touched for the first time.
long minorFaults();
long minorFaultsOf(qint64 pid);

// Resident memory now and its peak since the last resetPeakResident(), in MiB.
double residentMiB();
double peakResidentMiB();
double peakResidentMiBOf(qint64 pid);

// Starts a new peak; false where the system cannot (the peak then counts from start-up).
bool resetPeakResident();
bool resetPeakResidentOf(qint64 pid);

// Monotonic time in milliseconds.
double nowMs();

// Processor time of the whole process (all threads, user and system) in milliseconds:
// unlike the clock, it does not run on while other programs have the processor.
double cpuMs();
double cpuMsOf(qint64 pid);

// The voluntary context switches of each thread of a process so far, by thread id, with
// the threads' names: how often each went to sleep waiting for something, and so was
// woken up again.
struct ThreadSwitches
{
    QHash<qint64, long> switches;
    QHash<qint64, QString> names;
};
ThreadSwitches voluntarySwitchesOf(qint64 pid);

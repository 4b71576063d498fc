#pragma once

#include <QHash>
#include <QString>

#include <vector>

// What one play cost a tavrel program, measured from outside, per frame shown.
struct ProgramPlay
{
    int frames = 0;
    double cpuMs = 0;    // the program's processor time, all its threads
    double serverMs = 0; // the X server's processor time meanwhile
    double seconds = 0;  // from the press of play to the last frame on show
    double switches = 0; // voluntary context switches of all the program's threads
    QHash<QString, double> switchesByThread; // the same per thread name
    double faults = 0;   // minor page faults
    double peakMiB = 0;  // the program's peak resident memory during the play
};

struct ProgramPlays
{
    std::vector<ProgramPlay> plays;
    QString error; // why there are fewer plays than asked for
};

// Runs the tavrel executable `program` as a user would, on the display the benchmark
// passes to its children: from a copy in `folder`, whose "temp" holds the frames (the
// program works from the folder it lies in), its window given the keyboard, and play
// pressed on the keypad through the X server (XTest, by xdotool) `plays` times, back to the
// first frame in between. What the window shows comes from its log on standard error; the
// rest from /proc. `serverPid`: the X server's process.
ProgramPlays playProgram(const QString &program, const QString &folder, int plays, qint64 serverPid);

// Turns Num Lock on in the X server the benchmark passes to its children, so that the
// keypad gives digits; false when it cannot.
bool numLockOn();

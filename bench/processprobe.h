#pragma once

// What the benchmark reads about its own process.

// Minor page faults so far: each is a page of memory touched for the first time.
long minorFaults();

// Resident memory now and its peak since the last resetPeakResident(), in MiB.
double residentMiB();
double peakResidentMiB();

// Starts a new peak; false where the system cannot (the peak then counts from start-up).
bool resetPeakResident();

// Monotonic time in milliseconds.
double nowMs();

// Processor time of the whole process (all threads, user and system) in milliseconds:
// unlike the clock, it does not run on while other programs have the processor.
double cpuMs();

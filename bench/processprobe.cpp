#include "processprobe.h"

#include <QDir>
#include <QFile>

#include <chrono>

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {
QString procFile(qint64 pid, const char *name)
{
    return QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name));
}

// A field of a /proc status file as a number (its first word); -1 when missing.
double statusField(const QString &path, const char *field)
{
    QFile status(path);
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').first().toDouble();
    }
    return -1;
}

// A field of a /proc status file in kB, as MiB; -1 when missing.
double statusMiB(const QString &path, const char *field)
{
    const double kB = statusField(path, field);
    return kB < 0 ? -1 : kB / 1024.0;
}

bool resetPeakAt(const QString &path)
{
    // Linux resets the peak (VmHWM) to the present size when "5" is written here.
    QFile clearRefs(path);
    return clearRefs.open(QIODevice::WriteOnly) && clearRefs.write("5") == 1;
}

double clockMs(clockid_t clock)
{
    timespec now{};
    if (clock_gettime(clock, &now) != 0)
        return -1;
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

long minorFaultsOf(qint64 pid)
{
    QFile stat(procFile(pid, "stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // After the name in parentheses, which may hold spaces: state is field 3, minflt field 10.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 7 ? fields[7].toLong() : -1;
}

double residentMiB()
{
    return statusMiB(QStringLiteral("/proc/self/status"), "VmRSS");
}

double peakResidentMiB()
{
    const double peak = statusMiB(QStringLiteral("/proc/self/status"), "VmHWM");
    if (peak >= 0)
        return peak;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

double peakResidentMiBOf(qint64 pid)
{
    return statusMiB(procFile(pid, "status"), "VmHWM");
}

bool resetPeakResident()
{
    return resetPeakAt(QStringLiteral("/proc/self/clear_refs"));
}

bool resetPeakResidentOf(qint64 pid)
{
    return resetPeakAt(procFile(pid, "clear_refs"));
}

double nowMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuMs()
{
    return clockMs(CLOCK_PROCESS_CPUTIME_ID);
}

double cpuMsOf(qint64 pid)
{
    // The process's own clock, to the nanosecond, threads that have ended included.
    clockid_t clock;
    if (clock_getcpuclockid(pid_t(pid), &clock) != 0)
        return -1;
    return clockMs(clock);
}

ThreadSwitches voluntarySwitchesOf(qint64 pid)
{
    ThreadSwitches found;
    const QString tasks = procFile(pid, "task");
    for (const QString &tid : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const double switches = statusField(tasks + QLatin1Char('/') + tid + QStringLiteral("/status"), "voluntary_ctxt_switches");
        if (switches < 0)
            continue;
        QFile comm(tasks + QLatin1Char('/') + tid + QStringLiteral("/comm"));
        const QString name = comm.open(QIODevice::ReadOnly) ? QString::fromUtf8(comm.readAll().trimmed()) : QString();
        found.switches.insert(tid.toLongLong(), long(switches));
        found.names.insert(tid.toLongLong(), name);
    }
    return found;
}

/*
 * Describes the machine a benchmark runs on and picks the folder for its frames; what cannot be
 * read from /proc is given as "?".
 */
#include "benchsetup.h"

#include <QDateTime>
#include <QFile>
#include <QThread>

#include <jpeglib.h>

// The second step lets the argument expand before it is quoted; with one step the text would be
// LIBJPEG_TURBO_VERSION itself.
#define TAVREL_STRINGIFY2(x) #x
#define TAVREL_STRINGIFY(x) TAVREL_STRINGIFY2(x)

namespace {
QString processorName()
{
    QFile file(QStringLiteral("/proc/cpuinfo"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("?");
    for (const QByteArray &line : file.readAll().split('\n')) {
        if (line.startsWith("model name"))
            return QString::fromLatin1(line.mid(line.indexOf(':') + 1).trimmed());
    }
    return QStringLiteral("?");
}
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    // From "0.52 0.58 0.59 1/467 12345" this keeps "0.52 0.58 0.59".
    return QString::fromLatin1(file.readAll().split(' ').mid(0, 3).join(' '));
}

QString machineLine()
{
    return QStringLiteral("%1; Qt %2; libjpeg-turbo %3; %4 CPU(s): %5; load average %6")
        .arg(QDateTime::currentDateTime().toString(Qt::ISODate), QString::fromLatin1(qVersion()),
             QStringLiteral(TAVREL_STRINGIFY(LIBJPEG_TURBO_VERSION)))
        .arg(QThread::idealThreadCount())
        .arg(processorName(), loadAverage());
}

FramesRoot::FramesRoot(const QString &keep)
{
    if (!keep.isEmpty()) {
        m_path = keep;
        return;
    }
    // Deleted with this object, unlike a folder that was given. If it cannot be made, the path
    // stays empty and isValid() is false.
    m_temporary.emplace();
    if (m_temporary->isValid())
        m_path = m_temporary->path();
}

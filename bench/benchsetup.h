#pragma once

#include <QString>
#include <QTemporaryDir>

#include <optional>

// What the frame benchmarks print first and last, and where they write their frames.

// The load average of the last 1, 5 and 15 minutes.
QString loadAverage();

// The date, Qt and libjpeg-turbo versions, the processors and the load average.
QString machineLine();

// A folder for the frames: the one given, kept afterwards, or a temporary one.
class FramesRoot
{
public:
    explicit FramesRoot(const QString &keep);
    bool isValid() const { return !m_path.isEmpty(); }
    QString path() const { return m_path; }

private:
    std::optional<QTemporaryDir> m_temporary;
    QString m_path;
};

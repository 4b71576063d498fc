/*
 * Runs tjbench once per file, one after another, and averages the times its decompression rates
 * give; a single failed run or unreadable rate discards the whole result.
 */
#include "tjbenchfloor.h"

#include <QProcess>
#include <QRegularExpression>

#include <numeric>
#include <vector>

namespace {
// tjbench takes its scales as reduced fractions.
QString scaleOf(int eighths)
{
    // gcd(6, 8) is 2, so 6 eighths become 3/4; 8 become 1/1.
    const int divisor = std::gcd(eighths, 8);
    return QStringLiteral("%1/%2").arg(eighths / divisor).arg(8 / divisor);
}
}

std::optional<double> tjbenchMs(const QStringList &files, int eighths)
{
    static const QRegularExpression decompress(QStringLiteral(R"(Decompress\s+-->\s+Frame rate:\s+([0-9.]+) fps)"));
    std::vector<double> ms;
    for (const QString &file : files) {
        QProcess tjbench;
        tjbench.start(QStringLiteral("tjbench"), {file, QStringLiteral("-bgrx"), QStringLiteral("-scale"), scaleOf(eighths), QStringLiteral("-benchtime"),
                                                 QStringLiteral("0.5"), QStringLiteral("-warmup"), QStringLiteral("0.2"), QStringLiteral("-nowrite")});
        // The wait also fails when tjbench could not be started.
        if (!tjbench.waitForFinished(60000) || tjbench.exitStatus() != QProcess::NormalExit || tjbench.exitCode() != 0)
            return std::nullopt;
        const QRegularExpressionMatch match = decompress.match(QString::fromUtf8(tjbench.readAllStandardOutput()));
        const double fps = match.hasMatch() ? match.captured(1).toDouble() : 0;
        if (fps <= 0)
            return std::nullopt;
        ms.push_back(1000.0 / fps);
    }
    if (ms.empty())
        return std::nullopt;
    // Times are averaged, not rates: 100 and 50 fps give 10 and 20 ms, so 15.
    return std::accumulate(ms.begin(), ms.end(), 0.0) / double(ms.size());
}

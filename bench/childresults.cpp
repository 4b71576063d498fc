#include "childresults.h"

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>

void reportResult(const QString &key, double value)
{
    std::printf("RESULT %s %.6g\n", qPrintable(key), value);
    std::fflush(stdout);
}

QHash<QString, double> runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "measurement %s failed\n", qPrintable(arguments.join(QLatin1Char(' '))));
        return {};
    }
    QHash<QString, double> results;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[0] == "RESULT")
            results.insert(QString::fromLatin1(fields[1]), fields[2].toDouble());
    }
    return results;
}

/*
 * Runs measurements in child processes and carries their figures back over stdout. runChild()
 * starts this same program again; with "--child" as its first argument, benchmarkMain() calls the
 * measuring function there, and the parent parses the lines that reportResult() wrote.
 */
#include "childresults.h"

#include "framememory.h"

#include <QApplication>
#include <QProcess>

#include <cstdio>
#include <cstring>

void reportResult(const QString &key, double value)
{
    std::printf("RESULT %s %.6g\n", qPrintable(key), value);
    std::fflush(stdout);
}

int benchmarkMain(int argc, char *argv[], int (*benchmark)(const QStringList &), int (*measure)(const QStringList &))
{
    const bool child = argc > 1 && std::strcmp(argv[1], "--child") == 0;
    if (!child) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return benchmark(QCoreApplication::arguments());
    }
    // The player sets this up before anything else.
    keepFrameMemory();
    QApplication app(argc, argv);
    // Leaves out the program's name and "--child".
    return measure(QCoreApplication::arguments().mid(2));
}

QHash<QString, double> runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    // -1 sets no time limit. A program that could not be started fails here too.
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        std::fprintf(stderr, "measurement %s failed\n", qPrintable(arguments.join(QLatin1Char(' '))));
        return {};
    }
    QHash<QString, double> results;
    for (const QByteArray &line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        // A key with a space in it would make more than three fields, and its line would be passed
        // over. A repeated key keeps its last value.
        if (fields.size() == 3 && fields[0] == "RESULT")
            results.insert(QString::fromLatin1(fields[1]), fields[2].toDouble());
    }
    return results;
}

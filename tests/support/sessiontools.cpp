/*
 * Runs command-line tools to their end and returns their standard output, with a start failure,
 * timeout, crash or nonzero exit code all giving no result. A separate check compares the platform
 * asked for in the environment with the one Qt loaded.
 */
#include "sessiontools.h"

#include <QGuiApplication>
#include <QProcess>

bool onSessionServer()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    // A match alone is not enough: offscreen asked for and loaded still gives false.
    return (platform == QLatin1String("xcb") || platform == QLatin1String("wayland")) && QGuiApplication::platformName() == platform;
}

std::optional<QByteArray> runSessionTool(const QString &program, const QStringList &arguments)
{
    QProcess tool;
    tool.start(program, arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        tool.kill();
        // After a timeout the tool was still running; this lets it end before its QProcess is
        // destroyed.
        tool.waitForFinished();
        return std::nullopt;
    }
    return tool.readAllStandardOutput();
}

bool runTool(const QStringList &arguments, QString *output)
{
    const std::optional<QByteArray> written = runSessionTool(QStringLiteral("xdotool"), arguments);
    // On failure the caller's string keeps its old value.
    if (written && output)
        *output = QString::fromUtf8(*written);
    return written.has_value();
}

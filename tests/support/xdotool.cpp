/*
 * Starts the tool, waits for it to end and turns each failure into false, with `output` left
 * unwritten.
 */
#include "xdotool.h"

#include <QProcess>

bool runTool(const QStringList &arguments, QString *output)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(10000) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        // Ends a tool that overran before its QProcess is destroyed.
        tool.kill();
        tool.waitForFinished();
        return false;
    }
    if (output)
        *output = QString::fromUtf8(tool.readAllStandardOutput());
    return true;
}

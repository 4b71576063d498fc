/*
 * Runs Xvfb as a child process, reads the display number it prints and puts it into this process's
 * environment, which children started later inherit. So start() must have succeeded before
 * passToChildren() is called.
 */
#include "xvfbdisplay.h"

XvfbDisplay::~XvfbDisplay()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        // Waits again after a kill, so that the process has ended before its QProcess is
        // destroyed.
        m_server.waitForFinished(5000);
    }
}

void XvfbDisplay::passToChildren()
{
    qputenv("DISPLAY", m_display.toLatin1());
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    qputenv("NO_AT_BRIDGE", "1");
    qputenv("XDG_RUNTIME_DIR", m_runtime.path().toLocal8Bit());
    // A scale inherited from the user's session would change the size of Qt windows.
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
}

std::optional<QString> XvfbDisplay::start()
{
    // -displayfd picks a free display number and writes it out once the server accepts
    // connections; a 24-bit screen is what a desktop gives the player.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                            QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!m_server.waitForStarted(5000))
        return QStringLiteral("Xvfb did not start: ") + m_server.errorString();
    // Output can arrive in pieces, so a whole line is awaited; the ten seconds hold for each wait,
    // not in total.
    while (!m_server.canReadLine()) {
        if (!m_server.waitForReadyRead(10000))
            return QStringLiteral("Xvfb gave no display number: ") + QString::fromLocal8Bit(m_server.readAllStandardError());
    }
    const QByteArray number = m_server.readLine().trimmed();
    if (number.isEmpty())
        return QStringLiteral("Xvfb gave an empty display number");
    // The line "99" with its newline becomes ":99".
    m_display = QLatin1Char(':') + QString::fromLatin1(number);
    return std::nullopt;
}

#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A virtual X server of our own for the length of a benchmark, so that plays run in a
// real X window whatever display (or none) the benchmark was started on.
class XvfbDisplay
{
public:
    XvfbDisplay() = default;
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay &) = delete;
    XvfbDisplay &operator=(const XvfbDisplay &) = delete;

    // Starts Xvfb on a free display number; the reason on failure.
    std::optional<QString> start();

    // ":<number>", for DISPLAY.
    QString display() const { return m_display; }
    qint64 processId() const { return m_server.processId(); }

    // Makes the processes this one starts from now on use the display through the xcb
    // platform, with nothing that would start an accessibility bridge beside it.
    void passToChildren();

private:
    QProcess m_server;
    QString m_display;
    QTemporaryDir m_runtime; // private to the user, as the platform wants its runtime folder
};

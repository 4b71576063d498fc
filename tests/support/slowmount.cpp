#include "slowmount.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// Long enough for a busy machine; the file system answers its commands at once.
constexpr int AnswerMs = 10'000;
}

SlowMount::SlowMount(const QString &source, int delayMs, Listings listings)
{
    if (!m_folder.isValid() || !QDir(m_folder.path()).mkdir(QStringLiteral("mount"))) {
        m_error = QStringLiteral("no folder for the mount point");
        return;
    }
    m_mountPoint = QFileInfo(m_folder.filePath(QStringLiteral("mount"))).canonicalFilePath();
    // The server's complaints belong in the test's output.
    m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--delay-ms"), QString::number(delayMs)};
    if (listings == Listings::WithoutKinds)
        arguments.append(QStringLiteral("--no-entry-kinds"));
    m_server.start(QStringLiteral(TAVREL_SLOWFS), arguments + QStringList{source, m_mountPoint});
    const std::optional<QByteArray> first = command({});
    if (first != "mounted" || !isMountPoint(m_mountPoint))
        m_error = QStringLiteral("tavrel-slowfs did not mount %1 (%2)").arg(source, m_server.errorString());
}

SlowMount::~SlowMount()
{
    unmount();
    // Never clean up through a mount that is still there: that would walk the source.
    if (isMountPoint(m_mountPoint))
        m_folder.setAutoRemove(false);
}

bool SlowMount::setDelay(int ms)
{
    return command("delay " + QByteArray::number(ms)) == "ok";
}

bool SlowMount::setJitter(int ms)
{
    return command("jitter " + QByteArray::number(ms)) == "ok";
}

bool SlowMount::stop()
{
    return command("stop") == "ok";
}

bool SlowMount::release()
{
    return command("release") == "ok";
}

int SlowMount::heldCalls()
{
    return number("held");
}

int SlowMount::heldCalls(const QByteArray &kind)
{
    return number("held " + kind);
}

int SlowMount::mostCalls(const QByteArray &kind)
{
    return number("most " + kind);
}

bool SlowMount::forgetCalls()
{
    return command("forget") == "ok";
}

int SlowMount::number(const QByteArray &line)
{
    bool isNumber = false;
    const int answer = command(line).value_or(QByteArray()).toInt(&isNumber);
    return isNumber ? answer : -1;
}

// Sends a line (none when line is empty) and returns the line that answers it.
std::optional<QByteArray> SlowMount::command(const QByteArray &line)
{
    if (m_server.state() == QProcess::NotRunning && !m_server.waitForStarted(AnswerMs))
        return std::nullopt;
    if (!line.isEmpty())
        m_server.write(line + '\n');
    while (!m_server.canReadLine()) {
        if (!m_server.waitForReadyRead(AnswerMs))
            return std::nullopt;
    }
    return m_server.readLine().trimmed();
}

void SlowMount::unmount()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // At the end of its input the server frees the waiting calls and unmounts; one that
    // cannot is killed, which fails its waiting calls and leaves its mount to fusermount3.
    m_server.closeWriteChannel();
    if (!m_server.waitForFinished(AnswerMs)) {
        m_server.kill();
        m_server.waitForFinished(AnswerMs);
    }
    if (isMountPoint(m_mountPoint)) {
        QProcess fusermount;
        fusermount.start(QStringLiteral("fusermount3"), {QStringLiteral("-uz"), m_mountPoint});
        if (!fusermount.waitForFinished(AnswerMs))
            fusermount.kill();
    }
}

bool isMountPoint(const QString &path)
{
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (path.isEmpty() || !table.open(QIODevice::ReadOnly))
        return false;
    // The fifth field; mountinfo writes a space in a path as \040.
    const QByteArray wanted = QFile::encodeName(path).replace(' ', "\\040");
    for (const QByteArray &entry : table.readAll().split('\n')) {
        const QList<QByteArray> fields = entry.split(' ');
        if (fields.size() > 4 && fields[4] == wanted)
            return true;
    }
    return false;
}

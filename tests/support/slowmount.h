#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <optional>

// A folder served through tavrel-slowfs, a file server that can answer late or not at all,
// mounted at a fresh folder for as long as this lives (Linux with libfuse3 only).
//
//     SlowMount mount(sourceFolder);
//     QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
//     mount.stop();        // every call on mountPoint() now waits ...
//     mount.release();     // ... until here
//
// Every change answers true once the file system holds it, so a call made after it sees it.
// The destructor releases the waiting calls and unmounts, also while calls wait, and never
// waits long: a test that fails or throws leaves no mount behind.
class SlowMount
{
public:
    // How the server lists a folder: with each entry's kind, as most file systems do, or
    // leaving it unknown, as sshfs does for the listings it serves from its cache.
    enum class Listings { WithKinds, WithoutKinds };

    // Mounts source; delayMs as setDelay() from the first call on.
    explicit SlowMount(const QString &source, int delayMs = 0, Listings listings = Listings::WithKinds);
    ~SlowMount();
    SlowMount(const SlowMount &) = delete;
    SlowMount &operator=(const SlowMount &) = delete;

    // False when mounting failed; error() says why.
    bool isMounted() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // Where the source's files appear: the counterpart of source's path.
    QString mountPoint() const { return m_mountPoint; }

    // Each call answers no earlier than ms after it arrived; lowering it frees the waiting ones.
    bool setDelay(int ms);
    // And up to ms later than that, at random: calls are answered in a shuffled order.
    bool setJitter(int ms);
    // Every call waits, as on a server that stopped answering, until release().
    bool stop();
    bool release();
    // How many calls wait in the file system right now (from stop() or the delay); -1 if unknown.
    int heldCalls();
    // The same for the calls of one kind, named as the file system's calls are: "getattr"
    // (a lookup or a stat), "open", "read", "opendir", "readdir" ...
    int heldCalls(const QByteArray &kind);
    // The most calls of `kind` (or "all") that have waited at once since the mount or the
    // last forgetCalls(): how many the client had in flight side by side.
    int mostCalls(const QByteArray &kind);
    bool forgetCalls();
    // The server's process, for a watchdog on another thread (this object belongs to its own).
    qint64 serverProcessId() const { return m_server.processId(); }

private:
    std::optional<QByteArray> command(const QByteArray &line);
    // The number a command answers with; -1 if it answered none.
    int number(const QByteArray &line);
    void unmount();

    QTemporaryDir m_folder;
    QString m_mountPoint;
    QProcess m_server;
    QString m_error;
};

// Whether a file system is mounted at path, as /proc/self/mountinfo lists it (asks no file
// system, so it answers even when one hangs).
bool isMountPoint(const QString &path);

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <atomic>
#include <memory>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "slowmount.h"
#include "testframes.h"

namespace {

enum class Hold { Stop, Delay };
enum class Call { Stat, Read };

// Longer than any test lives: a call that waits for it is held until the delay drops.
constexpr int OneHourMs = 3'600'000;

QStringList entriesBelow(const QString &root)
{
    QStringList entries;
    QDirIterator it(root, QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << QDir(root).relativeFilePath(it.next());
    entries.sort();
    return entries;
}

// Each entry of the folder (without "." and "..") with the kind its listing gives.
QMap<QString, int> listedKinds(const QString &folder)
{
    QMap<QString, int> kinds;
    DIR *dir = opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return kinds;
    while (const dirent *entry = readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        if (name != QLatin1String(".") && name != QLatin1String(".."))
            kinds.insert(name, entry->d_type);
    }
    closedir(dir);
    return kinds;
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
}

struct stat statOf(const QString &path)
{
    struct stat st {};
    if (lstat(QFile::encodeName(path).constData(), &st) != 0)
        st.st_ino = 0;
    return st;
}

// A file descriptor closed on every way out.
struct OpenFile
{
    explicit OpenFile(const QString &path) : fd(open(QFile::encodeName(path).constData(), O_RDONLY)) {}
    ~OpenFile()
    {
        if (fd >= 0)
            close(fd);
    }
    OpenFile(const OpenFile &) = delete;
    OpenFile &operator=(const OpenFile &) = delete;
    const int fd;
};

}

Q_DECLARE_METATYPE(Hold)
Q_DECLARE_METATYPE(Call)

class TestSlowFs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void servesTheFolderAsItIs();
    void listingsWithOrWithoutEntryKinds();
    void callsWaitUntilFreed_data();
    void callsWaitUntilFreed();
    void unmountsWhileCallsWait();

private:
    QTemporaryDir m_source;
    // Two files in different folders, so that waiting calls on both share no lock.
    const std::array<QString, 2> m_files {QStringLiteral("picture1.jpg"), QStringLiteral("clip/picture1.jpg")};
};

void TestSlowFs::initTestCase()
{
    QVERIFY(m_source.isValid());
    QVERIFY(TestFrames::writeFrames(m_source.path(), 1, 3));
    QVERIFY(TestFrames::writeFrames(m_source.filePath(QStringLiteral("clip")), 1, 2));
    QVERIFY(QDir(m_source.path()).mkdir(QStringLiteral("empty")));
    QVERIFY(QFile::link(QStringLiteral("clip"), m_source.filePath(QStringLiteral("latest"))));
    // A time with nanoseconds, which a server that keeps only seconds would lose.
    const timespec times[2] {{1'600'000'000, 123'456'789}, {1'600'000'000, 123'456'789}};
    QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(m_source.filePath(m_files[1])).constData(), times, 0), 0);
}

void TestSlowFs::servesTheFolderAsItIs()
{
    SlowMount mount(m_source.path());
    QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
    const QStringList entries = entriesBelow(m_source.path());
    QCOMPARE(entriesBelow(mount.mountPoint()), entries);
    for (const QString &entry : entries) {
        const QString source = m_source.filePath(entry);
        const QString served = QDir(mount.mountPoint()).filePath(entry);
        const struct stat expected = statOf(source);
        const struct stat actual = statOf(served);
        QVERIFY2(actual.st_ino == expected.st_ino, qPrintable(entry));
        QVERIFY2(actual.st_mode == expected.st_mode, qPrintable(entry));
        QVERIFY2(actual.st_size == expected.st_size, qPrintable(entry));
        QVERIFY2(actual.st_mtim.tv_sec == expected.st_mtim.tv_sec, qPrintable(entry));
        QVERIFY2(actual.st_mtim.tv_nsec == expected.st_mtim.tv_nsec, qPrintable(entry));
        if (S_ISLNK(expected.st_mode))
            QCOMPARE(QFile::symLinkTarget(served), QDir(mount.mountPoint()).filePath(QStringLiteral("clip")));
        else if (S_ISREG(expected.st_mode))
            QVERIFY2(contents(served) == contents(source), qPrintable(entry));
    }
    QCOMPARE(statOf(QDir(mount.mountPoint()).filePath(m_files[1])).st_mtim.tv_nsec, 123'456'789);
}

// The entries' kinds as the source's listing gives them, or, where asked, unknown for every
// entry (as sshfs leaves them in the listings it serves from its cache); what a stat of an
// entry says is the same either way.
void TestSlowFs::listingsWithOrWithoutEntryKinds()
{
    const QMap<QString, int> source = listedKinds(m_source.path());
    QVERIFY(source.value(QStringLiteral("clip")) == DT_DIR && source.value(QStringLiteral("latest")) == DT_LNK
            && source.value(QStringLiteral("picture1.jpg")) == DT_REG);
    for (const SlowMount::Listings listings : {SlowMount::Listings::WithKinds, SlowMount::Listings::WithoutKinds}) {
        SlowMount mount(m_source.path(), 0, listings);
        QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
        const QMap<QString, int> served = listedKinds(mount.mountPoint());
        QCOMPARE(served.keys(), source.keys());
        for (const QString &name : served.keys())
            QCOMPARE(served[name], listings == SlowMount::Listings::WithKinds ? source[name] : int(DT_UNKNOWN));
        QCOMPARE(entriesBelow(mount.mountPoint()), entriesBelow(m_source.path()));
        QVERIFY(S_ISDIR(statOf(mount.mountPoint() + QStringLiteral("/clip")).st_mode));
    }
}

void TestSlowFs::callsWaitUntilFreed_data()
{
    QTest::addColumn<Hold>("hold");
    QTest::addColumn<Call>("call");
    QTest::newRow("stopped stat") << Hold::Stop << Call::Stat;
    QTest::newRow("stopped read") << Hold::Stop << Call::Read;
    QTest::newRow("delayed stat") << Hold::Delay << Call::Stat;
    QTest::newRow("delayed read") << Hold::Delay << Call::Read;
}

// Calls that arrive while the server holds them do not return until it lets them go, one
// held call does not keep the next from arriving, and letting go frees them all.
void TestSlowFs::callsWaitUntilFreed()
{
    QFETCH(Hold, hold);
    QFETCH(Call, call);
    std::array<std::atomic<bool>, 2> returned {false, false};
    std::array<std::atomic<bool>, 2> right {false, false};
    // Closed and joined only once the mount is gone, which frees whatever still waits: the
    // test's own thread never touches the mount while calls may be held.
    std::array<std::unique_ptr<OpenFile>, 2> opened;
    std::array<std::jthread, 2> callers;
    SlowMount mount(m_source.path());
    QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
    for (size_t i = 0; i < m_files.size(); ++i) {
        opened[i] = std::make_unique<OpenFile>(QDir(mount.mountPoint()).filePath(m_files[i]));
        QVERIFY(opened[i]->fd >= 0);
    }

    QVERIFY(hold == Hold::Stop ? mount.stop() : mount.setDelay(OneHourMs));
    for (size_t i = 0; i < m_files.size(); ++i) {
        const QString served = QDir(mount.mountPoint()).filePath(m_files[i]);
        const QByteArray expected = contents(m_source.filePath(m_files[i]));
        const ino_t inode = statOf(m_source.filePath(m_files[i])).st_ino;
        const int fd = opened[i]->fd;
        callers[i] = std::jthread([=, &returned, &right] {
            if (call == Call::Stat) {
                right[i] = statOf(served).st_ino == inode;
            } else {
                QByteArray bytes(expected.size() + 1, '\0');
                const ssize_t length = pread(fd, bytes.data(), size_t(bytes.size()), 0);
                right[i] = length >= 0 && bytes.left(length) == expected;
            }
            returned[i] = true;
        });
    }
    // Both calls have reached the server, which holds them: neither can have returned. The
    // server tells them by their kind (a read of a file whose attributes are not trusted
    // asks for them first), and keeps count of how many waited at once.
    const QByteArray kind = "getattr";
    QTRY_VERIFY(mount.heldCalls() >= 2);
    QVERIFY(!returned[0] && !returned[1]);
    QCOMPARE(mount.heldCalls(kind), 2);
    QCOMPARE(mount.heldCalls("read"), 0);

    QVERIFY(hold == Hold::Stop ? mount.release() : mount.setDelay(0));
    QTRY_VERIFY(returned[0] && returned[1]);
    QVERIFY(right[0] && right[1]);
    QCOMPARE(mount.heldCalls(), 0);
    QCOMPARE(mount.heldCalls(kind), 0);
    QVERIFY(mount.mostCalls(kind) >= 2);
    QVERIFY(mount.mostCalls("all") >= mount.mostCalls(kind));
    QVERIFY(mount.forgetCalls());
    QCOMPARE(mount.mostCalls(kind), 0);
}

void TestSlowFs::unmountsWhileCallsWait()
{
    std::atomic<bool> returned = false;
    std::jthread caller;
    auto mount = std::make_unique<SlowMount>(m_source.path());
    QVERIFY2(mount->isMounted(), qPrintable(mount->error()));
    const QString mountPoint = mount->mountPoint();
    QVERIFY(mount->stop());
    caller = std::jthread([&returned, served = QDir(mountPoint).filePath(m_files[0])] {
        statOf(served);
        returned = true;
    });
    QTRY_COMPARE(mount->heldCalls(), 1);

    mount.reset();
    QVERIFY(!isMountPoint(mountPoint));
    QVERIFY(!QFileInfo::exists(mountPoint));
    // The waiting call came back, with whatever answer.
    QTRY_VERIFY(returned);
}

QTEST_GUILESS_MAIN(TestSlowFs)
#include "tst_slowfs.moc"

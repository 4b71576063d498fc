#include "fileidentity.h"
#include "folderhold.h"
#include "framefile.h"
#include "playerprobe.h"
#include "testframes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <future>
#include <functional>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/vfs.h>

#ifdef TAVREL_SLOWFS_TESTS
#include "slowmount.h"
#include "stuckserver.h"
#endif

// The folder of the clip in use, held open: a file found from it is the very file its path
// leads to, the folder is followed when it is looked for again, and it is let go of.
namespace {

// A change to the files of the folder `clip` (with its separator) in the test's folder `root`.
using Change = std::function<bool(const QString &root, const QString &clip)>;

QString frame(const QString &clip, int number)
{
    return clip + QStringLiteral("picture%1.jpg").arg(number);
}

// The descriptors this process holds on `folder` (with its separator).
int descriptorsOn(const QString &folder)
{
    int count = 0;
    const QString target = QFileInfo(folder).canonicalFilePath();
    for (const QFileInfo &entry : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (!target.isEmpty() && entry.symLinkTarget() == target)
            ++count;
    }
    return count;
}

// What finding the file at `path` through `hold` tells: from the folder held, or from its
// path where none is held.
std::optional<FileIdentity> identityThrough(FolderHold &hold, const QString &path)
{
    if (const std::shared_ptr<const FolderHandle> folder = hold.find(path).folder)
        return folder->identityOf(path);
    return fileIdentityAt(path);
}

}

class tst_FolderHold : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void filesFoundAsFromTheirPaths_data();
    void filesFoundAsFromTheirPaths();
    void followedOnceLookedForAgain_data();
    void followedOnceLookedForAgain();
    void onlyFilesDirectlyInTheFolder_data();
    void onlyFilesDirectlyInTheFolder();
    void letGoOf();
    void playerLetsGoOnceNoFrameIsAskedFor();
    void statFlagsByKindOfFileSystem_data();
    void statFlagsByKindOfFileSystem();
    void statFlagsWhereTheFolderLies();
    void anotherFolderWhileTheFirstIsStillOpening();

private:
    QString clip() const { return m_dir->filePath(QStringLiteral("clip")) + QLatin1Char('/'); }

    std::unique_ptr<QTemporaryDir> m_dir;
};

void tst_FolderHold::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(TestFrames::writeFrames(clip(), 0, 5));
}

void tst_FolderHold::filesFoundAsFromTheirPaths_data()
{
    QTest::addColumn<int>("number");
    QTest::addColumn<Change>("change");
    const Change none = [](const QString &, const QString &) { return true; };
    QTest::newRow("a frame") << 1 << none;
    QTest::newRow("missing") << 9 << none;
    QTest::newRow("removed once the folder was held") << 2 << Change([](const QString &, const QString &clip) {
        return QFile::remove(frame(clip, 2));
    });
    QTest::newRow("a folder named like a frame") << 3 << Change([](const QString &, const QString &clip) {
        return QFile::remove(frame(clip, 3)) && QDir().mkdir(frame(clip, 3));
    });
    QTest::newRow("written anew in place, larger") << 4 << Change([](const QString &, const QString &clip) {
        return TestFrames::writeFrames(clip, 4, 4, QSize(128, 96));
    });
    QTest::newRow("replaced by another file") << 5 << Change([](const QString &root, const QString &clip) {
        return TestFrames::writeFrames(root + QStringLiteral("/other"), 77, 77) && QFile::remove(frame(clip, 5))
            && QFile::rename(root + QStringLiteral("/other/picture77.jpg"), frame(clip, 5));
    });
    QTest::newRow("a link to a frame elsewhere") << 6 << Change([](const QString &root, const QString &clip) {
        return TestFrames::writeFrames(root + QStringLiteral("/other"), 78, 78)
            && QFile::link(root + QStringLiteral("/other/picture78.jpg"), frame(clip, 6));
    });
}

// Tested and read from the held folder, a file is what its path gives: there or not, which
// file and which version of it, and its bytes.
void tst_FolderHold::filesFoundAsFromTheirPaths()
{
    QFETCH(int, number);
    QFETCH(Change, change);
    FolderHold hold;
    hold.hold(clip());
    const std::shared_ptr<const FolderHandle> folder = hold.find(frame(clip(), 0)).folder;
    QVERIFY(folder);
    QVERIFY(change(m_dir->path(), clip()));

    const QString path = frame(clip(), number);
    QCOMPARE(folder->identityOf(path), fileIdentityAt(path));
    FrameFileReader fromFolder;
    FrameFileReader fromPath;
    const FrameFileReader::Result inFolder = fromFolder.read(path, folder.get());
    const FrameFileReader::Result byPath = fromPath.read(path);
    QCOMPARE(inFolder.status, byPath.status);
    QCOMPARE(inFolder.error, byPath.error);
    QCOMPARE(fromFolder.identity(), fromPath.identity());
    QCOMPARE(fromFolder.size(), fromPath.size());
    QVERIFY(std::equal(fromFolder.bytes().begin(), fromFolder.bytes().begin() + qsizetype(fromFolder.size()), fromPath.bytes().begin()));
    // The file as it was tested is the file as it was read.
    if (inFolder.status == FrameFileReader::Status::Read)
        QCOMPARE(fromFolder.identity(), folder->identityOf(path));
}

void tst_FolderHold::followedOnceLookedForAgain_data()
{
    QTest::addColumn<Change>("change");
    QTest::newRow("renamed") << Change([](const QString &root, const QString &clip) {
        return QDir().rename(clip, root + QStringLiteral("/renamed"));
    });
    QTest::newRow("replaced by another clip") << Change([](const QString &root, const QString &clip) {
        return QDir().rename(clip, root + QStringLiteral("/old")) && TestFrames::writeFrames(clip, 0, 0, QSize(128, 96));
    });
    QTest::newRow("removed, then made again") << Change([](const QString &, const QString &clip) {
        return QDir(clip).removeRecursively() && TestFrames::writeFrames(clip, 0, 0, QSize(32, 24));
    });
}

// A clip folder renamed or replaced while it is held: once it has been looked for again,
// its frames are found where its path leads now.
void tst_FolderHold::followedOnceLookedForAgain()
{
    QFETCH(Change, change);
    FolderHold hold;
    hold.hold(clip());
    const QString path = frame(clip(), 0);
    const FolderHold::Found found = hold.find(path);
    QVERIFY(found.folder);
    QCOMPARE(found.folder->identityOf(path), fileIdentityAt(path));
    QVERIFY(change(m_dir->path(), clip()));

    // Looked for again after every few frames asked for, not after each.
    const std::optional<FileIdentity> before = found.folder->identityOf(path);
    for (int frame = 1; frame < FolderHold::LookAgainEvery; ++frame) {
        hold.lookAgain(found);
        QCOMPARE(hold.find(path).opening, found.opening);
        QCOMPARE(identityThrough(hold, path), before);
    }
    hold.lookAgain(found);
    QCOMPARE(identityThrough(hold, path), fileIdentityAt(path));
    // Once: a look for a frame found in the opening before changes nothing.
    const FolderHold::Found again = hold.find(path);
    QCOMPARE(again.opening, found.opening + 1);
    for (int frame = 0; frame < FolderHold::LookAgainEvery; ++frame)
        hold.lookAgain(found);
    QCOMPARE(hold.find(path).opening, again.opening);
}

void tst_FolderHold::onlyFilesDirectlyInTheFolder_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("found");
    QTest::newRow("a frame in it") << QStringLiteral("picture0.jpg") << true;
    QTest::newRow("in a folder within") << QStringLiteral("within/picture0.jpg") << false;
    QTest::newRow("in a folder whose name begins the same") << QStringLiteral("../clip 2/picture0.jpg") << false;
    QTest::newRow("the folder itself") << QString() << false;
}

// Only a file directly in the folder is found from it; any other path is found from the top.
void tst_FolderHold::onlyFilesDirectlyInTheFolder()
{
    QFETCH(QString, path);
    QFETCH(bool, found);
    QVERIFY(TestFrames::writeFrames(clip() + QStringLiteral("within"), 0, 0));
    QVERIFY(TestFrames::writeFrames(m_dir->filePath(QStringLiteral("clip 2")), 0, 0));
    // The paths as the player forms them: the folder with its separator, then the name.
    const QString full = path.startsWith(QLatin1String("../")) ? m_dir->filePath(path.mid(3)) : clip() + path;
    FolderHold hold;
    hold.hold(clip());
    QCOMPARE(bool(hold.find(full).folder), found);
    hold.hold(QString());
    QVERIFY(!hold.find(full).folder);
}

// The folder is held while frames in it are asked for, as one descriptor however often it
// is looked for again, and let go of when its owner says so, for another folder, or for none.
void tst_FolderHold::letGoOf()
{
    FolderHold hold;
    hold.hold(clip());
    QCOMPARE(descriptorsOn(clip()), 0);
    QVERIFY(hold.find(frame(clip(), 0)).folder);
    for (int again = 0; again < 3; ++again)
        hold.lookAgain(hold.find(frame(clip(), 0)));
    QCOMPARE(descriptorsOn(clip()), 1);
    hold.letGo();
    QCOMPARE(descriptorsOn(clip()), 0);

    // Asked for again, it is opened again.
    QVERIFY(hold.find(frame(clip(), 1)).folder);
    QCOMPARE(descriptorsOn(clip()), 1);
    const QString other = m_dir->filePath(QStringLiteral("other")) + QLatin1Char('/');
    QVERIFY(TestFrames::writeFrames(other, 0, 0));
    hold.hold(other);
    QCOMPARE(descriptorsOn(clip()), 0);
    QVERIFY(hold.find(frame(other, 0)).folder);
    QCOMPARE(descriptorsOn(other), 1);
    hold.hold(QString());
    QCOMPARE(descriptorsOn(other), 0);
}

// The player holds the folder of its clip while it asks for frames in it, lets go of it once
// it has asked for none in a while, and at once for another clip.
void tst_FolderHold::playerLetsGoOnceNoFrameIsAskedFor()
{
    const QString other = m_dir->filePath(QStringLiteral("other")) + QLatin1Char('/');
    QVERIFY(TestFrames::writeFrames(other, 0, 3));
    PlayerProbe probe(m_dir->path());
    probe.insight().letGoOfFolderAfter(std::chrono::milliseconds(200));
    probe.open(QStringLiteral("clip"));
    QCOMPARE(descriptorsOn(clip()), 1);
    QTRY_COMPARE(descriptorsOn(clip()), 0);

    probe.player().next();
    QVERIFY(probe.settle());
    QVERIFY(TestFrames::shows(probe.picture, 1));
    QCOMPARE(descriptorsOn(clip()), 1);
    probe.open(QStringLiteral("other"));
    QCOMPARE(descriptorsOn(clip()), 0);
    QCOMPARE(descriptorsOn(other), 1);
    QTRY_COMPARE(descriptorsOn(other), 0);
}

void tst_FolderHold::statFlagsByKindOfFileSystem_data()
{
    QTest::addColumn<qint64>("kind");
    QTest::addColumn<int>("flags");
    // FUSE looks a name up again, attributes and all, once it stops trusting it: what the
    // lookup brought is fresh. NFS looks up no name while its folder is unchanged.
    QTest::newRow("FUSE (sshfs, tavrel-slowfs)") << qint64(FUSE_SUPER_MAGIC) << AT_STATX_DONT_SYNC;
    QTest::newRow("NFS") << qint64(NFS_SUPER_MAGIC) << AT_STATX_SYNC_AS_STAT;
    // The kernel's SMB2_MAGIC_NUMBER and CIFS_MAGIC_NUMBER, which its headers keep to itself.
    QTest::newRow("SMB") << qint64(0xfe534d42) << AT_STATX_SYNC_AS_STAT;
    QTest::newRow("CIFS") << qint64(0xff534d42) << AT_STATX_SYNC_AS_STAT;
    QTest::newRow("ext4") << qint64(EXT4_SUPER_MAGIC) << AT_STATX_SYNC_AS_STAT;
    QTest::newRow("tmpfs") << qint64(TMPFS_MAGIC) << AT_STATX_SYNC_AS_STAT;
    QTest::newRow("overlay") << qint64(OVERLAYFS_SUPER_MAGIC) << AT_STATX_SYNC_AS_STAT;
}

// How a file found in a held folder has its attributes taken, by the kind of file system.
void tst_FolderHold::statFlagsByKindOfFileSystem()
{
    QFETCH(qint64, kind);
    QFETCH(int, flags);
    QCOMPARE(FolderHandle::statFlagsFor(kind), flags);
}

// The folder held tells its kind of file system by itself, on the local disk and on a FUSE
// mount, and an opening anew keeps what the first one found.
void tst_FolderHold::statFlagsWhereTheFolderLies()
{
    const auto flagsOf = [](const QString &folder, const FolderHandle *before = nullptr) {
        const std::unique_ptr<FolderHandle> handle = FolderHandle::open(folder, before);
        return handle ? handle->statFlags() : -1;
    };
    struct statfs local;
    QCOMPARE(statfs(QFile::encodeName(clip()).constData(), &local), 0);
    QVERIFY(local.f_type != FUSE_SUPER_MAGIC);
    QCOMPARE(flagsOf(clip()), AT_STATX_SYNC_AS_STAT);
#ifdef TAVREL_SLOWFS_TESTS
    SlowMount mount(m_dir->path());
    QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
    const QString served = mount.mountPoint() + QStringLiteral("/clip/");
    QCOMPARE(flagsOf(served), AT_STATX_DONT_SYNC);
    const std::unique_ptr<FolderHandle> first = FolderHandle::open(served);
    QVERIFY(first);
    QCOMPARE(flagsOf(served, first.get()), AT_STATX_DONT_SYNC);
    QCOMPARE(flagsOf(clip(), FolderHandle::open(clip()).get()), AT_STATX_SYNC_AS_STAT);
#else
    QSKIP("No FUSE server to check the flags on a FUSE mount");
#endif
}

// Another folder is held while the opening of the one before is still held up by a server
// that stopped answering: the new folder is opened at once, and the late opening of the old
// one, when it comes back, is let go of, never held.
void tst_FolderHold::anotherFolderWhileTheFirstIsStillOpening()
{
#ifdef TAVREL_SLOWFS_TESTS
    SlowMount mount(m_dir->path());
    QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
    const StuckTestRescue rescue(mount);
    const QString served = mount.mountPoint() + QStringLiteral("/clip/");
    FolderHold hold;
    std::future<FolderHold::Found> first;
    std::future<FolderHold::Found> second;
    // Whatever still waits is woken before the finders are waited for.
    const auto released = qScopeGuard([&] {
        hold.tellToStop();
        mount.release();
    });
    hold.hold(served);
    QVERIFY(mount.stop());
    first = std::async(std::launch::async, [&] { return hold.find(frame(served, 0)); });
    QTRY_VERIFY(mount.heldCalls() >= 1);

    hold.hold(clip());
    second = std::async(std::launch::async, [&] { return hold.find(frame(clip(), 1)); });
    QTRY_VERIFY(second.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    const FolderHold::Found found = second.get();
    QVERIFY(found.folder);
    QCOMPARE(found.folder->identityOf(frame(clip(), 1)), fileIdentityAt(frame(clip(), 1)));

    QVERIFY(mount.release());
    // The finder of the old folder finds its file by its path, and nothing of it is held.
    QVERIFY(!first.get().folder);
    QCOMPARE(descriptorsOn(served), 0);
    QCOMPARE(descriptorsOn(clip()), 1);
    QCOMPARE(hold.find(frame(clip(), 2)).folder, found.folder);
#else
    QSKIP("No FUSE server that stops answering");
#endif
}

QTEST_MAIN(tst_FolderHold)
#include "tst_folderhold.moc"

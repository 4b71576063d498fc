#include "frameview.h"
#include "libraryloader.h"
#include "librarytree.h"
#include "mainform.h"
#include "shownwindow.h"
#include "slowmount.h"
#include "stuckserver.h"
#include "testframes.h"
#include "testlibrary.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

// The library read from a file server (tavrel-slowfs) that answers each call late, by a
// random delay, so that listings made side by side come back in a shuffled order: the
// finished tree is the one a plain reading of the same folders gives, one after the other,
// and the rows of a level are on show, and usable, before the levels below are in.
using namespace TestLibrary;

namespace {

struct Link
{
    QString path;
    QString target;
};

// The frames' names that a clip folder holds beside its folders: the listing has to go
// through them all to find the folders.
QStringList frameFiles(const QString &folder, int count)
{
    QStringList files;
    for (int frame = 0; frame < count; ++frame)
        files.append(folder + QStringLiteral("/picture%1.jpg").arg(frame));
    return files;
}

QStringList clips(int count)
{
    QStringList folders;
    for (int clip = 0; clip < count; ++clip)
        folders.append(QStringLiteral("clip %1").arg(clip, 3, 10, QLatin1Char('0')));
    return folders;
}

} // namespace

Q_DECLARE_METATYPE(QList<Link>)

class tst_LibraryReading : public QObject
{
    Q_OBJECT

private slots:
    void sameTreeAsOneAfterTheOther_data();
    void sameTreeAsOneAfterTheOther();
    void rowOnShowOpensWhileLevelsBelowAreRead();
    void levelListedManyAtOnce();

private:
    QTreeWidget *tree(TFormMain &window) const { return window.findChild<QTreeWidget *>(QStringLiteral("TreeView1")); }
};

void tst_LibraryReading::sameTreeAsOneAfterTheOther_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<Link>>("links");

    QTest::newRow("nested") << QStringList{"2006/run3/part", "2006/Run1", "2005/z/deep/deeper", "2005/a", "2007"}
                            << frameFiles(QStringLiteral("2006/run3"), 30) << QList<Link>{};
    QTest::newRow("empty") << QStringList{} << QStringList{} << QList<Link>{};
    QTest::newRow("hidden and dot folders, files")
        << QStringList{".cache/inner", ".hidden", "visible/.git", "visible/clip", "visible/clip/.thumbs"}
        << QStringList{"picture0.jpg", "notes.txt", "visible/picture0.jpg", "visible/.profile"} << QList<Link>{};
    QTest::newRow("link loops") << QStringList{"x/in", "y", "a/b"}
                                << QStringList{}
                                << QList<Link>{{"x/toY", "../y"}, {"y/toX", "../x"}, {"a/b/top", "../.."}, {"a/me", "."}};
    QTest::newRow("names that collate together")
        << QStringList{"b", "A", "c", "Äpfel", "apfel", "Zebra", "run10", "run9", "RUN9/x", "ä"} << QStringList{}
        << QList<Link>{};
    QTest::newRow("400 clips") << clips(400) << frameFiles(QStringLiteral("clip 000"), 40) << QList<Link>{};
}

void tst_LibraryReading::sameTreeAsOneAfterTheOther()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QList<Link>, links);

    QTemporaryDir served;
    const QString save = served.path() + QStringLiteral("/save");
    QVERIFY(served.isValid() && QDir().mkpath(save) && makeFolders(save, folders) && makeFiles(save, files));
    for (const Link &link : links)
        QVERIFY(makeLink(save, link.path, link.target));

    QTreeWidget oneAfterTheOther;
    Verzeichnisstruktur_Einlesen(&oneAfterTheOther, save + QDir::separator(), nullptr);
    const QStringList expected = itemPaths(oneAfterTheOther);

    SlowMount mount(served.path(), 1);
    QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
    QVERIFY(mount.setJitter(15));
    const StuckTestRescue rescue(mount, std::chrono::seconds(60));

    TFormMain window(mount.mountPoint());
    QSignalSpy read(window.library(), &LibraryLoader::treeRead);
    int levels = 0;
    int rowsOnShowAtFirstLevel = -1;
    bool readBeforeFirstLevel = true;
    // Connected after the window's own handler: the rows are in the view when this runs.
    connect(window.library(), &LibraryLoader::foldersRead, &window, [&] {
        if (++levels == 1) {
            rowsOnShowAtFirstLevel = tree(window)->topLevelItemCount();
            readBeforeFirstLevel = !read.isEmpty();
        }
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE_WITH_TIMEOUT(read.size(), 1, 30000);
    QVERIFY(ShownWindow::settled(&window));

    QTreeWidget &view = *tree(window);
    QCOMPARE(itemPaths(view), expected);
    QCOMPARE(read.first().first().toInt(), itemCount(view));
    for (const QString &path : expected) {
        const QTreeWidgetItem *item = findItem(view, path);
        QCOMPARE(item->data(0, ImageIndexRole).toInt(), int(path.contains(QLatin1Char('/')) ? BelowGlyph : TopGlyph));
        QVERIFY2(item->isExpanded(), qPrintable(path));
    }
    if (!expected.isEmpty()) {
        // The top level was on show with the first answer, before the last level was in.
        QVERIFY(!readBeforeFirstLevel);
        QCOMPARE(rowsOnShowAtFirstLevel, view.topLevelItemCount());
    }
}

// The rows of the local part of the library are on show, and a click opens a clip, while
// the levels that a stopped server holds are still to come.
void tst_LibraryReading::rowOnShowOpensWhileLevelsBelowAreRead()
{
    QTemporaryDir served;
    QVERIFY(served.isValid() && makeFolders(served.path(), {"runs/2006/run3", "runs/2007"}));
    SlowMount mount(served.path());
    QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
    const StuckTestRescue rescue(mount);

    QTemporaryDir app;
    QVERIFY(app.isValid());
    QVERIFY(TestFrames::writeFrames(app.filePath(QStringLiteral("save/near")), 0, 3));
    QVERIFY(makeLink(app.path(), QStringLiteral("save/team"), mount.mountPoint() + QStringLiteral("/runs")));

    auto window = std::make_unique<TFormMain>(app.path());
    QSignalSpy read(window->library(), &LibraryLoader::treeRead);
    // The server stops answering once the top level is in, before the folders below are asked for.
    bool stopped = false;
    connect(window->library(), &LibraryLoader::foldersRead, window.get(), [&](quint64 parent) {
        if (parent == 0)
            stopped = mount.stop();
    });
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    QTRY_VERIFY(stopped);
    QTRY_VERIFY(mount.heldCalls() >= 1);
    QCOMPARE(itemPaths(*tree(*window)), QStringList({"near", "team"}));

    QTreeWidgetItem *near = findItem(*tree(*window), QStringLiteral("near"));
    const QRect row = tree(*window)->visualItemRect(near);
    QTest::mouseClick(tree(*window)->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 20, row.center().y()));
    QTRY_COMPARE(window->state().VideoPath, QDir::toNativeSeparators(app.path() + QStringLiteral("/save/near/")));
    QTRY_VERIFY(TestFrames::shows(window->findChild<FrameView *>(QStringLiteral("Image1"))->picture(), 0));
    QVERIFY(read.isEmpty());

    QVERIFY(mount.release());
    QTRY_COMPARE(read.size(), 1);
    QCOMPARE(itemPaths(*tree(*window)), QStringList({"near", "team", "team/2006", "team/2006/run3", "team/2007"}));
    QVERIFY(ShownWindow::settled(window.get()));
    QCOMPARE(window->state().VideoPath, QDir::toNativeSeparators(app.path() + QStringLiteral("/save/near/")));
    window.reset();
}

// A level of many folders is listed ListingsInFlight at a time, no more and no fewer, and
// the level is read in full once the server answers again.
void tst_LibraryReading::levelListedManyAtOnce()
{
    constexpr int Clips = 60;
    QTemporaryDir served;
    QVERIFY(served.isValid() && makeFolders(served.filePath(QStringLiteral("save")), clips(Clips)));
    SlowMount mount(served.path());
    QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
    const StuckTestRescue rescue(mount);

    TFormMain window(mount.mountPoint());
    QSignalSpy read(window.library(), &LibraryLoader::treeRead);
    // The server stops answering once the top level is in, before the folders below are asked for.
    bool stopped = false;
    connect(window.library(), &LibraryLoader::foldersRead, &window, [&](quint64 parent) {
        if (parent == 0)
            stopped = mount.stop();
    });
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(stopped);
    // Each listing waits in its first call on the server: one call per listing on its way.
    QTRY_COMPARE(mount.heldCalls(), LibraryLoader::ListingsInFlight);
    QVERIFY(guiThreadTicks());
    QCOMPARE(mount.heldCalls(), LibraryLoader::ListingsInFlight);

    QVERIFY(mount.release());
    QTRY_COMPARE(read.size(), 1);
    QCOMPARE(itemCount(*tree(window)), Clips);
    QCOMPARE(read.first().first().toInt(), Clips);
}

QTEST_MAIN(tst_LibraryReading)
#include "tst_libraryreading.moc"

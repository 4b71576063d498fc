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
#include <QLoggingCategory>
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
Q_DECLARE_METATYPE(SlowMount::Listings)

class tst_LibraryReading : public QObject
{
    Q_OBJECT

private slots:
    void sameTreeAsOneAfterTheOther_data();
    void sameTreeAsOneAfterTheOther();
    void rowOnShowOpensWhileLevelsBelowAreRead();
    void busyPointerUntilTheLastLevel();
    void levelListedManyAtOnce();

private:
    QTreeWidget *tree(TFormMain &window) const { return window.findChild<QTreeWidget *>(QStringLiteral("TreeView1")); }
    // The pointer over the tree's rows.
    Qt::CursorShape treePointer(TFormMain &window) const { return tree(window)->viewport()->cursor().shape(); }
};

void tst_LibraryReading::sameTreeAsOneAfterTheOther_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QList<Link>>("links");
    QTest::addColumn<SlowMount::Listings>("listings");
    // Rows of the plain reading that a listing without entry kinds leaves out.
    QTest::addColumn<QStringList>("notListed");

    const QStringList nested{"2006/run3/part", "2006/Run1", "2005/z/deep/deeper", "2005/a", "2007"};
    const QStringList hidden{".cache/inner", ".hidden", "visible/.git", "visible/clip", "visible/clip/.thumbs"};
    const QStringList hiddenFiles{"picture0.jpg", "notes.txt", "visible/picture0.jpg", "visible/.profile"};
    const QStringList loops{"x/in", "y", "a/b"};
    const QList<Link> loopLinks{{"x/toY", "../y"}, {"y/toX", "../x"}, {"a/b/top", "../.."}, {"a/me", "."}};
    const QStringList linked{"clips/run1", "elsewhere/run2/part"};
    const QList<Link> links{{"clips/latest", "run1"},        {"clips/other", "../elsewhere/run2"},
                            {"clips/picture3.jpg", "run1"},  {"clips/notes", "../notes.txt"},
                            {"clips/gone", "../nowhere"},    {"clips/.hidden link", "run1"}};
    // A folder named like a frame file, and frame files beside folders.
    const QStringList frameNamed{"clip/picture12.jpg/inner", "clip/part"};
    const QStringList frameNamedFiles = frameFiles(QStringLiteral("clip"), 5) + QStringList{"notes.txt"};
    const auto with = SlowMount::Listings::WithKinds;
    const auto without = SlowMount::Listings::WithoutKinds;

    QTest::newRow("nested") << nested << frameFiles(QStringLiteral("2006/run3"), 30) << QList<Link>{} << with << QStringList{};
    QTest::newRow("empty") << QStringList{} << QStringList{} << QList<Link>{} << with << QStringList{};
    QTest::newRow("hidden and dot folders, files") << hidden << hiddenFiles << QList<Link>{} << with << QStringList{};
    QTest::newRow("link loops") << loops << QStringList{} << loopLinks << with << QStringList{};
    QTest::newRow("links to folders and files") << linked << QStringList{"notes.txt"} << links << with << QStringList{};
    QTest::newRow("a folder named like a frame file") << frameNamed << frameNamedFiles << QList<Link>{} << with << QStringList{};
    QTest::newRow("names that collate together")
        << QStringList{"b", "A", "c", "Äpfel", "apfel", "Zebra", "run10", "run9", "RUN9/x", "ä"} << QStringList{}
        << QList<Link>{} << with << QStringList{};
    QTest::newRow("400 clips") << clips(400) << frameFiles(QStringLiteral("clip 000"), 40) << QList<Link>{} << with << QStringList{};

    // As sshfs lists folders from its cache: every entry's kind is found by a stat of its own.
    QTest::newRow("without entry kinds: nested") << nested << frameFiles(QStringLiteral("2006/run3"), 30) << QList<Link>{}
                                                 << without << QStringList{};
    QTest::newRow("without entry kinds: hidden and dot folders, files") << hidden << hiddenFiles << QList<Link>{}
                                                                        << without << QStringList{};
    QTest::newRow("without entry kinds: link loops") << loops << QStringList{} << loopLinks << without << QStringList{};
    // A link named like a frame file is taken for a frame, unasked, as the frames are.
    QTest::newRow("without entry kinds: links to folders and files") << linked << QStringList{"notes.txt"} << links << without
                                                                     << QStringList{"clips/picture3.jpg"};
    // Its frames' names are not asked about: a folder named like one is taken for a frame.
    QTest::newRow("without entry kinds: a folder named like a frame file")
        << frameNamed << frameNamedFiles << QList<Link>{} << without << QStringList{"clip/picture12.jpg"};
}

void tst_LibraryReading::sameTreeAsOneAfterTheOther()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QList<Link>, links);
    QFETCH(SlowMount::Listings, listings);
    QFETCH(QStringList, notListed);

    QTemporaryDir served;
    const QString save = served.path() + QStringLiteral("/save");
    QVERIFY(served.isValid() && QDir().mkpath(save) && makeFolders(save, folders) && makeFiles(save, files));
    for (const Link &link : links)
        QVERIFY(makeLink(save, link.path, link.target));

    QTreeWidget oneAfterTheOther;
    Verzeichnisstruktur_Einlesen(&oneAfterTheOther, save + QDir::separator(), nullptr);
    QStringList expected = itemPaths(oneAfterTheOther);
    for (const QString &left : notListed) {
        QVERIFY2(expected.contains(left), qPrintable(left));
        expected.removeIf([&](const QString &path) { return path == left || path.startsWith(left + QLatin1Char('/')); });
    }

    SlowMount mount(served.path(), 1, listings);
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
    // The pointer over the tree says that more is to come; the rest of the window keeps its own.
    QCOMPARE(treePointer(*window), Qt::BusyCursor);
    QCOMPARE(window->findChild<FrameView *>(QStringLiteral("Image1"))->cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(window->findChild<QWidget *>(QStringLiteral("GroupBox2"))->cursor().shape(), Qt::ArrowCursor);

    QTreeWidgetItem *near = findItem(*tree(*window), QStringLiteral("near"));
    const QRect row = tree(*window)->visualItemRect(near);
    QTest::mouseClick(tree(*window)->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 20, row.center().y()));
    QTRY_COMPARE(window->state().VideoPath, QDir::toNativeSeparators(app.path() + QStringLiteral("/save/near/")));
    QTRY_VERIFY(TestFrames::shows(window->findChild<FrameView *>(QStringLiteral("Image1"))->picture(), 0));
    QVERIFY(read.isEmpty());
    QCOMPARE(treePointer(*window), Qt::BusyCursor);

    QVERIFY(mount.release());
    QTRY_COMPARE(read.size(), 1);
    QCOMPARE(itemPaths(*tree(*window)), QStringList({"near", "team", "team/2006", "team/2006/run3", "team/2007"}));
    QCOMPARE(treePointer(*window), Qt::ArrowCursor);
    QVERIFY(ShownWindow::settled(window.get()));
    QCOMPARE(window->state().VideoPath, QDir::toNativeSeparators(app.path() + QStringLiteral("/save/near/")));
    window.reset();
}

// On a server that answers each call late, the pointer over the tree is busy from the
// window's start, with every level that comes in, until the last is in; then it is the
// arrow, and the window's record says how many folders were read.
void tst_LibraryReading::busyPointerUntilTheLastLevel()
{
    QTemporaryDir served;
    QVERIFY(served.isValid() && makeFolders(served.path(), {"save/2006/run3/part", "save/2006/run4", "save/2007", "save/2008/a/b/c"}));
    SlowMount mount(served.path(), 5);
    QVERIFY2(mount.isMounted(), qPrintable(mount.error()));
    const StuckTestRescue rescue(mount, std::chrono::seconds(60));
    QLoggingCategory::setFilterRules(QStringLiteral("tavrel.window.info=true"));
    QTest::ignoreMessage(QtInfoMsg, "library read: 9 folders");

    TFormMain window(mount.mountPoint());
    QList<Qt::CursorShape> atEachLevel;
    QList<Qt::CursorShape> atTheEnd;
    // Connected after the window's own handlers: what each has done is on show.
    connect(window.library(), &LibraryLoader::foldersRead, &window, [&] { atEachLevel.append(treePointer(window)); });
    connect(window.library(), &LibraryLoader::treeRead, &window, [&] { atTheEnd.append(treePointer(window)); });
    QCOMPARE(treePointer(window), Qt::ArrowCursor);
    window.show();
    QCOMPARE(treePointer(window), Qt::BusyCursor);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE_WITH_TIMEOUT(atTheEnd.size(), 1, 30000);
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(atEachLevel, QList<Qt::CursorShape>(6, Qt::BusyCursor));
    QCOMPARE(atTheEnd.first(), Qt::ArrowCursor);
    QCOMPARE(itemCount(*tree(window)), 9);
    QVERIFY(ShownWindow::settled(&window));
    QCOMPARE(treePointer(window), Qt::ArrowCursor);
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

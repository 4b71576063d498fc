/*
 * Checks how a library folder on disk is read into a tree view, how folder names are ordered and
 * how a tree item is turned back into a folder path. The reading tests build a real temporary
 * library, run the reading over it and compare the item paths, in their order, with an expected
 * list. Library keeps the temporary folder and the view together, and its build() has to succeed
 * before read() means anything. Link describes a symbolic link to make, while Unprivileged and
 * removeChain() serve the Unix tests about permissions and over-long paths. The ordering tests
 * work on plain name lists and need no disk.
 */
#include "foldernameorder.h"
#include "librarytree.h"
#include "testframes.h"
#include "testlibrary.h"
#include "folderpaths.h"
#include "videofolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>


#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

using namespace TestLibrary;

namespace {

// One symbolic link to make under the library folder. A relative target counts from the folder
// that holds the link: a/b/up with the target ".." leads to a, not to a/b.
struct Link
{
    QString path;
    QString target;
};

// A library folder "save" of its own, and a bare tree view to read it into.
struct Library
{
    // Must stay declared before save, whose initialiser calls root.path(); members are initialised
    // in the order of their declaration.
    QTemporaryDir root;
    QString save = root.path() + QStringLiteral("/save");
    QTreeWidget view;

    // Gives up at the first step that fails and returns false, so callers wrap it in QVERIFY.
    // Folders come first because files and links are placed inside them. A link's target need not
    // exist, which the row with broken links relies on.
    bool build(const QStringList &folders, const QStringList &files = {}, const QList<Link> &links = {})
    {
        if (!root.isValid() || !QDir().mkpath(save) || !makeFolders(save, folders) || !makeFiles(save, files))
            return false;
        for (const Link &link : links) {
            if (!makeLink(save, link.path, link.target))
                return false;
        }
        return true;
    }

    // Returns the item paths joined with "/", a parent before its children, for example 2005,
    // 2005/a, 2005/z. The path handed to the reading ends with a separator here;
    // missingOrEmptyLibrary() passes one without.
    QStringList read()
    {
        Verzeichnisstruktur_Einlesen(&view, save + QDir::separator(), nullptr);
        return itemPaths(view);
    }
};

#ifdef Q_OS_UNIX
// Removes the folder `name` inside the open folder `parent` and everything below it,
// one level at a time, so that no path gets longer than a single name.
bool removeChain(int parent, const QByteArray &name)
{
    // The name is looked up relative to the open parent, so the length of the whole path does not
    // matter. O_DIRECTORY makes the call fail on anything that is not a folder.
    const int folder = ::openat(parent, name.constData(), O_RDONLY | O_DIRECTORY);
    if (folder < 0)
        return false;
    bool removed = true;
    // The levels of the chain share one name, so finding that name inside the folder means there
    // is another level below. The recursion ends at the folder without it. One descriptor for each
    // level stays open until the levels below are gone.
    if (::faccessat(folder, name.constData(), F_OK, 0) == 0)
        removed = removeChain(folder, name);
    ::close(folder);
    // A folder can be removed only when it is empty, so the inner levels have to go first. If one
    // of them fails, the removal here is skipped and false passes up to the first caller.
    return removed && ::unlinkat(parent, name.constData(), AT_REMOVEDIR) == 0;
}

// Root reads any folder whatever its permissions, so under root the reading runs with
// the effective user "nobody" instead, for whom the permissions count.
class Unprivileged
{
public:
    // m_dropped becomes true only if the process was root and the switch worked. For an ordinary
    // user the first test already fails and no identity is changed.
    Unprivileged()
        : m_dropped(::geteuid() == 0 && ::seteuid(Nobody) == 0)
    {
    }
    // Only the effective user was changed, so the process may still go back to root. Going on as
    // "nobody" would spoil the tests that follow, hence the abort if the return fails.
    ~Unprivileged()
    {
        if (m_dropped && ::seteuid(0) != 0)
            qFatal("cannot return to root");
    }
    // A copy would carry m_dropped along and switch back to root a second time, possibly while the
    // first object is still meant to hold.
    Unprivileged(const Unprivileged &) = delete;
    Unprivileged &operator=(const Unprivileged &) = delete;

    // True when permissions count for the process: either root was given up, or it was not root to
    // begin with. It is false only for root whose switch failed, and the caller then skips its
    // test.
    bool holds() const { return m_dropped || ::geteuid() != 0; }

private:
    static constexpr uid_t Nobody = 65534;
    bool m_dropped;
};
#endif

} // namespace

// Qt Test runs the private slots as tests and takes the rows for a slot from the slot of the same
// name ending in _data. There is no shared fixture: a test that needs a folder makes its own, so
// no test depends on what another left behind.
class tst_LibraryTree : public QObject
{
    Q_OBJECT

private slots:
    void nameOrder_data();
    void nameOrder();
    void nameOrderIgnoresTheListingOrder();
    void reading_data();
    void reading();
    void caseTwinsAllListed();
    void missingOrEmptyLibrary_data();
    void missingOrEmptyLibrary();
    void glyphsExpansionAndEditing();
    void readingBelowAnItem();
    void selectedPathFollowsCaptions();
    void folderOfATreeItem_data();
    void folderOfATreeItem();
    void onlyAFolderWithFrameZeroOpens();
    void links_data();
    void links();
    void unreadableFolders();
    void deepNesting();
    void unusualNames_data();
    void unusualNames();
    void pathsLongerThanTheSystemTakes();
    void tenThousandFolders();
};

void tst_LibraryTree::nameOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("case ignored") << "en_US" << QStringList{"b", "A", "c"} << QStringList{"A", "b", "c"};
    // Letters decide before case does, so B precedes all three spellings of run. Among those the
    // first differing letter decides: run before Run at the r, Run before RUN at the u.
    QTest::newRow("case twins all kept, small letters first") << "en_US" << QStringList{"RUN", "B", "run", "Run"} << QStringList{"B", "run", "Run", "RUN"};
    // An accent outweighs a capital: Resume differs from resume in case only and stays next to it,
    // while résumé comes after both.
    QTest::newRow("accents before case") << "en_US" << QStringList{"résumé", "Resume", "resume"} << QStringList{"resume", "Resume", "résumé"};
    // The same name composed and decomposed: two folders on Linux, compared equal by collation.
    QTest::newRow("two spellings of one name") << "en_US" << QStringList{"caf\u00e9", "cafe\u0301"} << QStringList{"cafe\u0301", "caf\u00e9"};
    // Digits are compared one character at a time, not as numbers. "1" sorts before "9", so run10
    // stands before run9, and run1 comes first as the beginning of run10.
    QTest::newRow("digits as text") << "en_US" << QStringList{"run10", "run9", "run1"} << QStringList{"run1", "run10", "run9"};
    QTest::newRow("umlaut with its letter in German") << "de_DE" << QStringList{"Zug", "Äpfel", "Apfel", "Birne"}
                                                      << QStringList{"Apfel", "Äpfel", "Birne", "Zug"};
    // The same four names as in the German row, but Swedish treats Ä as a letter of its own after
    // Z. The two rows together show that the locale really reaches the comparison.
    QTest::newRow("umlaut after z in Swedish") << "sv_SE" << QStringList{"Zug", "Äpfel", "Apfel", "Birne"}
                                               << QStringList{"Apfel", "Birne", "Zug", "Äpfel"};
    // By code points the result would be Apfel, Zebra, apfel, Äpfel, since capitals precede small
    // letters and Ä lies beyond ASCII.
    QTest::newRow("C locale: the neutral order, not code points") << "C" << QStringList{"Zebra", "\u00c4pfel", "apfel", "Apfel"}
                                                                  << QStringList{"apfel", "Apfel", "\u00c4pfel", "Zebra"};
    QTest::newRow("none") << "en_US" << QStringList{} << QStringList{};
}

void tst_LibraryTree::nameOrder()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, names);
    QFETCH(QStringList, expected);
    QCOMPARE(FolderNameOrder(QLocale(locale)).sorted(names), expected);
}

// Every order the folder search may return the names in gives the same tree: with
// enough names the sort runs its long-list code, where equal names change places.
void tst_LibraryTree::nameOrderIgnoresTheListingOrder()
{
    QStringList names;
    for (const QString &stem : QStringList{"clip", "run", "take", "day"}) {
        for (const QString &spelled : QStringList{stem, stem.toUpper(), stem.left(1).toUpper() + stem.mid(1)})
            names << spelled << spelled + "2";
    }
    // Four stems in three spellings, each with and without a "2", make 24 names. Shortening the
    // lists above to 16 names or fewer would miss the sort code this test is about.
    QVERIFY(names.size() > 16);
    const FolderNameOrder order(QLocale(QStringLiteral("en_US")));
    const QStringList expected = order.sorted(names);
    QCOMPARE(expected.size(), names.size());
    // The three spellings of clip stand together, ahead of clip2 and its twins, because the longer
    // name differs by a character and not merely by case.
    QCOMPARE(expected.mid(0, 3), QStringList({"clip", "Clip", "CLIP"}));
    for (int round = 0; round < 20; ++round) {
        std::reverse(names.begin(), names.end());
        std::rotate(names.begin(), names.begin() + 5, names.end());
        QCOMPARE(order.sorted(names), expected);
    }
}

void tst_LibraryTree::reading_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("sorted") << QStringList{"b", "A", "c"} << QStringList{} << QStringList{"A", "b", "c"};
    // A folder's children follow it directly, before its next sibling: 2005/z/deep comes before
    // 2006. Case is ignored below the top level too, so Run1 precedes run3.
    QTest::newRow("depth-first, every level sorted")
        << QStringList{"2006/run3", "2006/Run1", "2005/z/deep", "2005/a"} << QStringList{}
        << QStringList{"2005", "2005/a", "2005/z", "2005/z/deep", "2006", "2006/Run1", "2006/run3"};
    // A folder whose name starts with a dot is left out with all it holds: neither .cache nor
    // .cache/inner may appear. Files are left out at the top level and below it.
    QTest::newRow("dot names and files left out")
        << QStringList{".cache/inner", ".hidden", "visible/.git", "visible/clip"}
        << QStringList{"picture0.jpg", "notes.txt", "visible/picture0.jpg", "visible/.profile"}
        << QStringList{"visible", "visible/clip"};
}

void tst_LibraryTree::reading()
{
    QFETCH(QStringList, folders);
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);

    Library library;
    QVERIFY(library.build(folders, files));
    QCOMPARE(library.read(), expected);
}

void tst_LibraryTree::caseTwinsAllListed()
{
#ifdef Q_OS_WIN
    QSKIP("Windows's file systems take names that differ only in case for the same name");
#endif
    Library library;
    QVERIFY(library.build({"dup/one", "DUP/two", "Dup/three", "other"}));
    // Each twin has a differently named child, so the list also shows that every item was filled
    // from its own folder and not from a twin's.
    QCOMPARE(library.read(), QStringList({"dup", "dup/one", "Dup", "Dup/three", "DUP", "DUP/two", "other"}));
}

void tst_LibraryTree::missingOrEmptyLibrary_data()
{
    QTest::addColumn<bool>("makeSave");
    QTest::newRow("no save") << false;
    QTest::newRow("empty save") << true;
}

void tst_LibraryTree::missingOrEmptyLibrary()
{
    QFETCH(bool, makeSave);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString save = root.path() + QStringLiteral("/save");
    if (makeSave)
        QVERIFY(QDir().mkpath(save));

    // A missing folder and an empty one must look the same to the caller: no items, and a view
    // that still repaints. Were updates left switched off on this path, the view would stay
    // frozen.
    QTreeWidget view;
    Verzeichnisstruktur_Einlesen(&view, save, nullptr);
    QCOMPARE(view.topLevelItemCount(), 0);
    QVERIFY(view.updatesEnabled());
}

void tst_LibraryTree::glyphsExpansionAndEditing()
{
    Library library;
    QVERIFY(library.build({"2006/run3/part", "2007"}));
    QCOMPARE(library.read(), QStringList({"2006", "2006/run3", "2006/run3/part", "2007"}));

    for (const QString &path : itemPaths(library.view)) {
        const QTreeWidgetItem *item = findItem(library.view, path);
        // Only the depth decides the glyph. 2006 has no slash in its path and gets TopGlyph;
        // 2006/run3 and 2006/run3/part both get BelowGlyph.
        const int expectedGlyph = path.contains('/') ? BelowGlyph : TopGlyph;
        QCOMPARE(item->data(0, ImageIndexRole).toInt(), expectedGlyph);
        QVERIFY2(item->isExpanded(), qPrintable(path));
        QVERIFY(item->flags().testFlag(Qt::ItemIsEditable));
        QVERIFY(item->flags().testFlag(Qt::ItemIsSelectable));
    }
    QVERIFY(library.view.updatesEnabled());
}

// The reading below an item adds the contents of a given folder under that item, wherever the
// folder lies. What the item already holds stays, and the new items follow it.
void tst_LibraryTree::readingBelowAnItem()
{
    Library library;
    QVERIFY(library.build({"2006/run1", "elsewhere/b/inner", "elsewhere/A"}));
    library.read();
    QTreeWidgetItem *top = findItem(library.view, "2006");

    Unterverzeichnisstruktur_Einlesen(&library.view, library.save + "/elsewhere", top);
    // run1 was there before, so it stays ahead of A although it would sort after it; only the
    // added names are sorted among themselves. The first five paths cover the 2006 branch, and the
    // rest of the tree is not compared.
    QCOMPARE(itemPaths(library.view).mid(0, 5), QStringList({"2006", "2006/run1", "2006/A", "2006/b", "2006/b/inner"}));
    for (const char *path : {"2006/A", "2006/b", "2006/b/inner"}) {
        const QTreeWidgetItem *item = findItem(library.view, path);
        // The cast gives both sides the same type, which QCOMPARE asks for.
        QCOMPARE(item->data(0, ImageIndexRole).toInt(), int(BelowGlyph));
        QVERIFY(item->isExpanded());
    }
}

void tst_LibraryTree::selectedPathFollowsCaptions()
{
    Library library;
    QVERIFY(library.build({"2006/run3"}));
    library.read();
    QTreeWidgetItem *run3 = findItem(library.view, "2006/run3");
    QCOMPARE(SelectedPath(findItem(library.view, "2006")), "2006");
    QCOMPARE(SelectedPath(run3), QString("2006") + QDir::separator() + "run3");

    // Only the caption changes, the folder on disk is still called run3. SelectedPath() builds its
    // result from the captions, so it now names a folder that does not exist.
    run3->setText(0, "x");
    QCOMPARE(SelectedPath(run3), QString("2006") + QDir::separator() + "x");
}

// The folder is the application path, then save, then the item path, then a closing separator:
// /opt/tavrel/ and 2006 give /opt/tavrel/save/2006/. None of these folders is created, so the
// result must come from the text alone.
void tst_LibraryTree::folderOfATreeItem_data()
{
    const QString sep = QDir::separator();
    QTest::addColumn<QString>("appPath");
    QTest::addColumn<QString>("itemPath");
    QTest::addColumn<QString>("folder");
    QTest::newRow("top level") << "/opt/tavrel/" << "2006" << "/opt/tavrel/save/2006/";
    QTest::newRow("below") << "/opt/tavrel/" << "2006" + sep + "run3" << "/opt/tavrel/save/2006/run3/";
    QTest::newRow("spaces and signs as they are") << "/a b/" << " x & y " << "/a b/save/ x & y /";
    QTest::newRow("an edited caption is taken as it reads") << "/app/" << "2006" + sep + "x" << "/app/save/2006/x/";
}

void tst_LibraryTree::folderOfATreeItem()
{
    QFETCH(QString, appPath);
    QFETCH(QString, itemPath);
    QFETCH(QString, folder);
    // The rows are written with "/" for legibility and converted here. itemPath needs no
    // conversion because its rows already use the platform's separator.
    QCOMPARE(treeItemFolder(QDir::toNativeSeparators(appPath), itemPath), QDir::toNativeSeparators(folder));
}

void tst_LibraryTree::onlyAFolderWithFrameZeroOpens()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The paths handed to holdsFrameZero() end with a separator, the same form treeItemFolder()
    // returns.
    const auto folder = [&dir](const char *name) { return QDir::toNativeSeparators(dir.filePath(name)) + QDir::separator(); };
    QVERIFY(TestFrames::writeFrames(dir.filePath("clip"), 0, 0));
    QVERIFY(TestFrames::writeFrames(dir.filePath("from one"), 1, 2));
    QVERIFY(TestFrames::writeFrameBytes(dir.filePath("zero padded"), 7, "x"));
    // picture00.jpg also reads as number zero, but only the exact name picture0.jpg counts. The
    // file is written as frame 7 and renamed to get that spelling.
    QVERIFY(QFile::rename(dir.filePath("zero padded/picture7.jpg"), dir.filePath("zero padded/picture00.jpg")));
    // mkpath() makes picture0.jpg itself a folder, so a check for the bare existence of the name
    // would wrongly accept it.
    QVERIFY(QDir().mkpath(dir.filePath("a folder named like frame 0/picture0.jpg")));
    QVERIFY(holdsFrameZero(folder("clip")));
    QVERIFY(!holdsFrameZero(folder("from one")));
    QVERIFY(!holdsFrameZero(folder("zero padded")));
    QVERIFY(!holdsFrameZero(folder("a folder named like frame 0")));
    QVERIFY(!holdsFrameZero(folder("nothing here")));
}

// The rule behind the rows: a link to a folder is listed like a folder, but it is not entered when
// it leads to a folder already on the way down to it. Links that do not end at a folder are left
// out.
void tst_LibraryTree::links_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QList<Link>>("links");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("to its parent") << QStringList{"a/b"} << QList<Link>{{"a/b/up", ".."}}
                                   << QStringList{"a", "a/b", "a/b/up"};
    QTest::newRow("to itself") << QStringList{"a"} << QList<Link>{{"a/me", "."}} << QStringList{"a", "a/me"};
    // From a/b the target ../.. is the library folder itself. That folder counts as being on the
    // way down too, so top is listed and not entered.
    QTest::newRow("to the library") << QStringList{"a/b"} << QList<Link>{{"a/b/top", "../.."}}
                                    << QStringList{"a", "a/b", "a/b/top"};
    // Going down from x, toY is entered because y is not on the way yet; inside it toX leads back
    // to x and is only listed. The same folder may therefore show up in several places, just not
    // below itself.
    QTest::newRow("cycle of two") << QStringList{"x", "y"} << QList<Link>{{"x/toY", "../y"}, {"y/toX", "../x"}}
                                  << QStringList{"x", "x/toY", "x/toY/toX", "y", "y/toX", "y/toX/toY"};
    // q/toP leads through another link, p/toQ, and so ends at q. Below p/toQ it is listed but not
    // entered, because q is already on the way under the name toQ.
    QTest::newRow("chain through links back to the first")
        << QStringList{"p", "q"} << QList<Link>{{"p/toQ", "../q"}, {"q/toP", "../p/toQ"}}
        << QStringList{"p", "p/toQ", "p/toQ/toP", "q", "q/toP"};
    QTest::newRow("elsewhere is entered") << QStringList{"clips/run1/part", "links"}
                                          << QList<Link>{{"links/run", "../clips/run1"}}
                                          << QStringList{"clips", "clips/run1", "clips/run1/part", "links", "links/run", "links/run/part"};
    // gone points at a name that does not exist, and here/loop points at itself, so neither can be
    // resolved to a folder.
    QTest::newRow("broken left out") << QStringList{"here"} << QList<Link>{{"gone", "nowhere"}, {"here/loop", "loop"}}
                                     << QStringList{"here"};
    QTest::newRow("to a file left out") << QStringList{"here"} << QList<Link>{{"tofile", "here/../notes.txt"}}
                                        << QStringList{"here"};
}

void tst_LibraryTree::links()
{
#ifndef Q_OS_UNIX
    QSKIP("Folder links are made with symlink()");
#endif
    QFETCH(QStringList, folders);
    QFETCH(QList<Link>, links);
    QFETCH(QStringList, expected);

    Library library;
    // notes.txt is there for the row whose link ends at a file. In the other rows it is one more
    // file that must not be listed.
    QVERIFY(library.build(folders, {"notes.txt"}, links));
    QCOMPARE(library.read(), expected);
}

void tst_LibraryTree::unreadableFolders()
{
#ifndef Q_OS_UNIX
    QSKIP("Permissions are set with chmod()");
#else
    Library library;
    QVERIFY(library.build({"a/inner", "locked/inner", "unsearchable/inner", "z/inner"}));
    // The temporary folder is the user's own; "nobody" must be able to pass through it.
    QCOMPARE(::chmod(QFile::encodeName(library.root.path()).constData(), 0755), 0);
    // With no permission bits the folder can be neither listed nor entered. Its own name still
    // comes from the parent folder, so it must appear, only without inner.
    QCOMPARE(::chmod(QFile::encodeName(library.save + "/locked").constData(), 0), 0);
    QCOMPARE(::chmod(QFile::encodeName(library.save + "/unsearchable").constData(), 0444), 0);

    QStringList paths;
    {
        // The block ends this object's life before the permissions are restored. If the test runs
        // as root, "nobody" does not own the folders and could not change them back.
        const Unprivileged unprivileged;
        if (!unprivileged.holds())
            QSKIP("Running as root and cannot act as nobody, so every folder is readable");
        paths = library.read();
    }
    ::chmod(QFile::encodeName(library.save + "/locked").constData(), 0755);
    ::chmod(QFile::encodeName(library.save + "/unsearchable").constData(), 0755);

    // A folder that can be listed but not entered may or may not show the name inside it,
    // depending on whether the search learns it is a folder without looking at it.
    paths.removeAll("unsearchable/inner");
    // Folders that cannot be read are still listed, and they do not end the reading: z, which
    // sorts after both, is read together with its child.
    QCOMPARE(paths, QStringList({"a", "a/inner", "locked", "unsearchable", "z", "z/inner"}));
#endif
}

void tst_LibraryTree::deepNesting()
{
    QStringList names;
    for (int level = 1; level <= 30; ++level)
        names.append(QStringLiteral("level%1").arg(level, 2, 10, QLatin1Char('0')));
    Library library;
    QVERIFY(library.build({names.join('/'), "level01/side"}));

    const QStringList paths = library.read();
    // Thirty nested levels, level01 to level30, and the one extra folder level01/side.
    QCOMPARE(paths.size(), 31);
    const QTreeWidgetItem *deepest = findItem(library.view, names.join('/'));
    QVERIFY(deepest);
    QCOMPARE(deepest->data(0, ImageIndexRole).toInt(), int(BelowGlyph));
    QVERIFY(QFileInfo(library.save + QDir::separator() + SelectedPath(deepest)).isDir());
    // side sorts after level02, so the whole chain of 29 levels below level01 comes before it in
    // the depth-first order.
    QCOMPARE(paths.last(), "level01/side");
}

void tst_LibraryTree::unusualNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("spaces") << " two  spaces ";
    QTest::newRow("German") << "Größe Übung";
    QTest::newRow("Japanese") << "日本語の動画";
    QTest::newRow("Greek") << "Ταινία";
    QTest::newRow("emoji") << "clip 🎬";
    QTest::newRow("shell") << "$HOME `ls` $(rm) ;&|<>";
    QTest::newRow("globs and quotes") << "*?[a-z]{x} 'it' \"so\" \\n ~ # !";
    // The percent signs would be replaced if a name were ever used as a format string, either by
    // QString::arg() or in the manner of printf.
    QTest::newRow("percent and args") << "%1 %s -rf --";
    QTest::newRow("line break") << "two\nlines";
    QTest::newRow("longest name") << QString(255, 'n');
}

void tst_LibraryTree::unusualNames()
{
    QFETCH(QString, name);
    if (!TestLibrary::platformTakesName(name))
        QSKIP("No folder of this name on this platform");
    Library library;
    QVERIFY(library.build({name + "/inner", "plain"}));

    const QStringList paths = library.read();
    QVERIFY(paths.contains(name));
    QVERIFY(paths.contains(name + "/inner"));
    // The name itself, its inner folder and plain. The order is not compared because a name may
    // sort before or after plain, depending on the row.
    QCOMPARE(paths.size(), 3);
    const QTreeWidgetItem *inner = findItem(library.view, name + "/inner");
    // The way back: the path made from the captions, appended to the library folder, must lead to
    // the real folder. A character changed while reading would break this.
    QVERIFY(QFileInfo(library.save + QDir::separator() + SelectedPath(inner)).isDir());
}

void tst_LibraryTree::pathsLongerThanTheSystemTakes()
{
#ifndef Q_OS_UNIX
    QSKIP("The chain is built with mkdirat()");
#else
    Library library;
    QVERIFY(library.build({}));
    // Names of 250 characters, 24 deep: the whole path runs past any PATH_MAX, so it can
    // only be built one folder inside the other.
    const QString name(250, 'L');
    const QByteArray encoded = QFile::encodeName(name);
    int folder = ::open(QFile::encodeName(library.save).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(folder >= 0);
    for (int level = 0; level < 24; ++level) {
        QCOMPARE(::mkdirat(folder, encoded.constData(), 0755), 0);
        // The next level is opened through its parent before the parent is closed, so no path
        // longer than one name is ever passed to the system.
        const int inner = ::openat(folder, encoded.constData(), O_RDONLY | O_DIRECTORY);
        ::close(folder);
        folder = inner;
        QVERIFY(folder >= 0);
    }
    ::close(folder);

    const QStringList paths = library.read();
    QVERIFY(!paths.isEmpty());
    // How far the reading gets depends on the system, but what it lists must be real: no more than
    // 24 levels, no empty part, and the known name at the start.
    for (const QString &path : paths)
        QVERIFY(path.split('/').size() <= 24 && !path.split('/').contains(QString()) && path.startsWith(name));
    // The levels whose paths the system takes are all read.
    const int readable = int((4096 - library.save.size()) / (name.size() + 1)) - 1;
    QVERIFY2(paths.size() >= readable, qPrintable(QString::number(paths.size())));

    // QTemporaryDir cannot remove what it cannot name either.
    const int save = ::open(QFile::encodeName(library.save).constData(), O_RDONLY | O_DIRECTORY);
    QVERIFY(removeChain(save, encoded));
    ::close(save);
#endif
}

void tst_LibraryTree::tenThousandFolders()
{
    Library library;
    QStringList folders;
    for (int clip = 0; clip < 100; ++clip) {
        for (int part = 0; part < 100; ++part)
            folders.append(QStringLiteral("clip%1/part%2").arg(clip).arg(part));
    }
    QVERIFY(library.build(folders));

    const QStringList paths = library.read();
    // 100 clips and 100 parts in each of them: 100 + 100 * 100.
    QCOMPARE(paths.size(), 10100);
    QCOMPARE(paths.first(), "clip0");
    QCOMPARE(paths[1], "clip0/part0");
    QCOMPARE(paths[2], "clip0/part1");
    // Digits are ordered as text, so part10 follows part1 and comes before part2. For the same
    // reason clip99/part99 is the last path.
    QCOMPARE(paths[3], "clip0/part10");
    QCOMPARE(paths.last(), "clip99/part99");
    QVERIFY(findItem(library.view, "clip57/part42")->isExpanded());
}

// Supplies main() with an application object, which the tree views need. The moc include below
// belongs to it, because the test class is declared in this source file.
QTEST_MAIN(tst_LibraryTree)
#include "tst_librarytree.moc"

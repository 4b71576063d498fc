/*
 * Drives the main window as a user would, with mouse clicks and keys on a library laid out in a
 * temporary folder, and checks the window's state, its labels, the picture and the pixels of the
 * tree. A test first writes its folders and frames below save(), then calls showWindow(), which
 * builds the window on that folder and waits until the tree has been read; folders made later
 * would not be in it. After that click() and clickAt() send the mouse to the tree's viewport and
 * wait for the window to settle before anything is compared. The window under test is a
 * LibraryForm, which records what the folder dialog was asked and what errors were reported. With
 * realDialog set it opens the real dialog, whose answer has to be prepared before Load1 is
 * triggered, because the trigger does not return until the dialog has closed.
 */
#include "folderdialog.h"
#include "frameview.h"
#include "jpegwriter.h"
#include "libraryloader.h"
#include "mainform.h"
#include "modalanswer.h"
#include "player.h"
#include "shownwindow.h"
#include "testframes.h"
#include "testlibrary.h"

#include <QAction>
#include <QDirIterator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>

using namespace TestLibrary;

namespace {

// The main window with the folder dialog and the error box standing in for themselves.
class LibraryForm : public TFormMain
{
public:
    using TFormMain::TFormMain;

    // False returns `answer` at once, with no dialog; true opens the real one, and then `answer`
    // is not looked at.
    bool realDialog = false;
    // Without a value it stands for a cancelled dialog.
    std::optional<QString> answer; // what the stand-in dialog returns
    QStringList preselected;       // what each dialog was asked to preselect
    // The state's VideoPath at the moment each dialog was asked for. It shows the path in force
    // before the answer, which the window replaces afterwards whether a folder is chosen or not.
    QStringList videoPathsWhileOpen;
    QStringList errors;

protected:
    std::optional<QString> chooseFolder(const QString &preselect) override
    {
        preselected.append(preselect);
        videoPathsWhileOpen.append(state().VideoPath);
        return realDialog ? TFormMain::chooseFolder(preselect) : answer;
    }

    // Keeps the message instead of showing it, so no box waits for an answer and a test can
    // require that the list is empty.
    void showError(const QString &message) override { errors.append(message); }
};

// Object names, looked up with findChild and used without a null check: a name that no widget
// bears would crash the test rather than fail it.
const char *const StepAndPlayControls[] = {"bSet", "bPlay", "bPause", "bpLeft", "bpRight", "bfirst",
                                           "blast", "bLeft", "bRight", "bMinus20", "bPlus20"};

// rect in the widget's coordinates; a grab on a high-density screen has more pixels.
int pixelsOf(const QImage &image, const QRect &rect, const QColor &colour)
{
    // Counts exact matches of the colour, so blended pixels at the edge of a glyph or letter do
    // not count.
    int count = 0;
    const qreal scale = image.devicePixelRatio();
    // Device pixels: at a scale of 2 a row at 20,18 of 100 x 18 becomes 40,36 of 200 x 36, and
    // counts grow about fourfold, so callers compare with a minimum or with zero. The intersection
    // keeps pixelColor() inside the image; a rect wholly outside it leaves nothing to loop over
    // and gives 0.
    const QRect inside = QRect(rect.topLeft() * scale, rect.size() * scale) & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            count += image.pixelColor(x, y) == colour;
    }
    return count;
}

// Paths of everything below the folder at any depth, empty if there is nothing.
QStringList entriesBelow(const QString &folder)
{
    QStringList entries;
    // Hidden entries have to be listed, as the settings folders set up in initTestCase() begin
    // with a dot and would otherwise go unnoticed.
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        entries << it.next();
    return entries;
}

// Types `folder` into the folder dialog and takes it; without a folder, cancels the dialog.
// Whether the dialog went with the answer; the caller checks it once the dialog has closed.
[[nodiscard]] bool answerFolderDialog(QWidget *dialog, const std::optional<QString> &folder)
{
    // Cancelling needs no worker, so the dialog must be gone as soon as the key has been handled
    // and is checked without waiting.
    if (!folder) {
        QTest::keyClick(dialog, Qt::Key_Escape);
        return !dialog->isVisible();
    }
    // A box without this line edit gives false, which the caller reports once the box is closed.
    auto *path = dialog->findChild<QLineEdit *>("FolderPath");
    if (!path)
        return false;
    // Replaces the whole text, the preselected path included, where typed keys would be added to
    // it.
    path->setText(*folder);
    QTest::keyClick(path, Qt::Key_Return);
    // The dialog takes the folder once a worker has found it to be one.
    return QTest::qWaitFor([dialog] { return !dialog->isVisible(); });
}

// Indexed by the glyph's number, as glyphsByLevelAndSelection() expects them: 0 for the selected
// row at either level, 1 for an unselected row below the top, 2 for an unselected top row.
const QColor GlyphColours[] = {QColor(255, 0, 0), QColor(0, 128, 255), QColor(0, 255, 0)};

} // namespace

// Qt Test runs init() and cleanup() around each test function and each of its data rows, so every
// row starts with an empty folder and no window. m_home alone is shared by all of them.
class tst_LibraryClicks : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void treeReadWhenShown_data();
    void treeReadWhenShown();
    void clickOpensOnlyAFolderWithFrameZero();
    void clicksBesideItemsOpenTheSelectedAgain();
    void editedCaptionNoLongerOpens();
    void glyphsByLevelAndSelection();
    void hotTracking();
    void linksThatLeadBack();
    void unusualNamesOpen_data();
    void unusualNamesOpen();
    void deepFolderOpens();
    void typingFindsARowAmongTenThousand();
    void loadChosenFolder_data();
    void loadChosenFolder();
    void loadCancelled();
    void loadWithoutLibrary();
    void realFolderDialog_data();
    void realFolderDialog();
    void folderDialogWritesNothing();
    void folderDialogShowsItsPreselection();
    void folderDialogFollowsLaterSorts_data();
    void folderDialogFollowsLaterSorts();

private:
    // False if the window is not exposed or active, the tree lacks the focus, the library is not
    // read within 60 seconds or the window does not settle. The tests wrap it in QVERIFY, as their
    // clicks and keys depend on all of these.
    bool showWindow();
    // With "/" on each platform, for making folders and files; nativeSave() is the form to compare
    // with the state.
    QString save() const { return m_dir->path() + QStringLiteral("/save"); }
    // The way VideoPath is written: native separators and one at the end, so that a subfolder's
    // name can be added directly.
    QString nativeSave() const { return QDir::toNativeSeparators(save()) + QDir::separator(); }
    // Null if there is no such child or it is of another type; most callers use the result
    // unchecked.
    template<typename T> T *child(const char *name) const { return m_window->findChild<T *>(QLatin1String(name)); }
    QTreeWidget *tree() const { return child<QTreeWidget>("TreeView1"); }
    QString playText() const { return child<QLabel>("LPlay")->text(); }
    QString showText() const { return child<QLabel>("ShowPanel")->text(); }
    const QImage &picture() const { return child<FrameView>("Image1")->picture(); }
    // Finds a row by its captions joined with "/", not by the folder on disk: after a caption is
    // edited, the row answers to the new name.
    QTreeWidgetItem *item(const QString &path) const { return findItem(*tree(), path); }
    void click(QTreeWidgetItem *item);
    void clickAt(QPoint at);
    // Not the opposite of controlsDisabled(): with some controls enabled and others not, both are
    // false, so a test that uses either one also catches a half-switched set.
    bool controlsEnabled() const;
    bool controlsDisabled() const;
    // The viewport alone, without frame and scroll bars, so rectangles from visualItemRect() fit
    // the picture without an offset.
    QImage treeShot() const { return tree()->viewport()->grab().toImage(); }

    // Outlives each window of the run, so files left behind by an earlier test would also show in
    // folderDialogWritesNothing().
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<LibraryForm> m_window;
};

void tst_LibraryClicks::initTestCase()
{
    // A home of the test's own, set before anything reads the user's settings paths,
    // so that whatever the window writes there can be seen.
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // The XDG variables take precedence over HOME. Set in the caller's environment, they would
    // lead past the test's home, so each is set here as well.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.filePath(".config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_home.filePath(".local/share")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(m_home.filePath(".cache")));
}

void tst_LibraryClicks::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void tst_LibraryClicks::cleanup()
{
    // The window goes before the folder, so that nothing of it is still using the folder while
    // that is being removed.
    m_window.reset();
    m_dir.reset();
}

bool tst_LibraryClicks::showWindow()
{
    // Replaces a window from an earlier call, which treeReadWhenShown() relies on.
    m_window = std::make_unique<LibraryForm>(m_dir->path());
    // Set up before show(), because the signal of a small library could otherwise come before
    // anyone listens.
    QSignalSpy read(m_window->library(), &LibraryLoader::treeRead);
    m_window->show();
    // Key events and the highlight of the selection depend on an active window, and the checks
    // below require that the tree has the focus.
    QApplication::setActiveWindow(m_window.get());
    // A large library takes seconds on a busy machine, more than a settling.
    return QTest::qWaitForWindowExposed(m_window.get()) && QTest::qWaitForWindowActive(m_window.get())
        && tree()->hasFocus() && QTest::qWaitFor([&] { return !read.isEmpty(); }, 60000) && ShownWindow::settled(m_window.get());
}

// A QVERIFY that fails here leaves this function, not the test that called it: the test is marked
// as failed and goes on with its next line.
void tst_LibraryClicks::click(QTreeWidgetItem *item)
{
    QVERIFY(item);
    tree()->scrollToItem(item);
    // The view scrolls whole columns only; an item indented past the edge needs a push.
    QRect row = tree()->visualItemRect(item);
    // Serves as the least width of a row that must be in view, and as the distance from its left
    // edge at which the click lands.
    const int margin = 20;
    if (row.left() > tree()->viewport()->width() - margin) {
        QScrollBar *across = tree()->horizontalScrollBar();
        // With a viewport 200 wide and a row starting at 580, the limit is 180; the bar moves on
        // by 580 - 20 = 560 and the row then starts at 20. The rectangle has to be fetched again,
        // since it is relative to the scrolled viewport.
        across->setValue(across->value() + row.left() - margin);
        row = tree()->visualItemRect(item);
    }
    // Near the row's start, but never past its middle: a row from 20, 300 wide, is clicked at 40;
    // one only 30 wide at 34, as 40 would be closer to its end than to its centre.
    clickAt(QPoint(std::min(row.center().x(), row.left() + margin), row.center().y()));
}

void tst_LibraryClicks::clickAt(QPoint at)
{
    // A point outside the viewport is one that no user could click, so the click is not sent.
    QVERIFY(tree()->viewport()->rect().contains(at));
    QTest::mouseClick(tree()->viewport(), Qt::LeftButton, {}, at);
    // The opening of a clip may still be under way when the mouse event returns; the checks after
    // a click need its end.
    QVERIFY(ShownWindow::settled(m_window.get()));
}

bool tst_LibraryClicks::controlsEnabled() const
{
    return std::all_of(std::begin(StepAndPlayControls), std::end(StepAndPlayControls),
                       [this](const char *name) { return child<QWidget>(name)->isEnabled(); });
}

bool tst_LibraryClicks::controlsDisabled() const
{
    return std::none_of(std::begin(StepAndPlayControls), std::end(StepAndPlayControls),
                        [this](const char *name) { return child<QWidget>(name)->isEnabled(); });
}

void tst_LibraryClicks::treeReadWhenShown_data()
{
    QTest::addColumn<bool>("makeSave");
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QStringList>("expected");

    // Created as b, A and listed as A, b, so the order is the tree's own. The parent "c" comes
    // into being with "c/run" and stands before it, and the hidden ".cache" is left out.
    QTest::newRow("library") << true << QStringList{"b", "A", "c/run", ".cache"} << QStringList{"A", "b", "c", "c/run"};
    QTest::newRow("empty save") << true << QStringList{} << QStringList{};
    // A missing library is treated like an empty one: an empty tree and no error.
    QTest::newRow("no save") << false << QStringList{} << QStringList{};
}

void tst_LibraryClicks::treeReadWhenShown()
{
    QFETCH(bool, makeSave);
    QFETCH(QStringList, folders);
    QFETCH(QStringList, expected);
    if (makeSave)
        QVERIFY(QDir().mkpath(save()) && makeFolders(save(), folders));

    m_window = std::make_unique<LibraryForm>(m_dir->path());
    // The window exists but has not been shown, and the tree is still empty: reading begins with
    // the showing, not in the constructor.
    QCOMPARE(itemCount(*tree()), 0);
    QVERIFY(showWindow());
    QCOMPARE(itemPaths(*tree()), expected);
    QVERIFY(m_window->errors.isEmpty());
    // A message box opened past showError() would not be in `errors`, but it would be found here.
    QVERIFY(!QApplication::activeModalWidget());
    // If updates are held back while the tree is filled, they must be on again afterwards, or the
    // tree would stay unpainted.
    QVERIFY(tree()->updatesEnabled());
}

void tst_LibraryClicks::clickOpensOnlyAFolderWithFrameZero()
{
    QVERIFY(TestFrames::writeFrames(save() + "/2006/run3", 0, 5));
    // Frames 1 to 3 without a frame 0. The folder "2006" is the other case: it holds no frames at
    // all, just a subfolder.
    QVERIFY(TestFrames::writeFrames(save() + "/2005", 1, 3));
    QVERIFY(showWindow());
    const QString temp = m_window->state().AppPath + "temp" + QDir::separator();

    // A step before any video, so that the counters tell what a click changed.
    QTest::keyClick(tree(), Qt::Key_6, Qt::KeypadModifier);
    QVERIFY(ShownWindow::settled(m_window.get()));
    // The step moved the current frame to 1, and the play label counts from one, hence 2. Both
    // must survive the clicks on folders that do not open.
    QCOMPARE(showText(), "Show: 1");
    QCOMPARE(playText(), "Play: 2");

    for (const char *withoutFrameZero : {"2005", "2006"}) {
        click(item(withoutFrameZero));
        // The click still selects the row; it is the opening that is refused.
        QCOMPARE(tree()->currentItem(), item(withoutFrameZero));
        QCOMPARE(playText(), "Play: 2");
        QCOMPARE(m_window->state().CurrentFrame, 1);
        QCOMPARE(m_window->state().VideoPath, temp);
        QVERIFY(controlsDisabled());
        // Still black, since the temp folder has no frame to show.
        QCOMPARE(picture().pixelColor(10, 10), QColor(Qt::black));
    }

    click(item("2006/run3"));
    QCOMPARE(m_window->state().VideoPath, nativeSave() + "2006" + QDir::separator() + "run3" + QDir::separator());
    QCOMPARE(m_window->state().CurrentFrame, 0);
    QCOMPARE(playText(), "Play: 1");
    QCOMPARE(showText(), "Show: 0");
    // Frames 0 to 5 make six.
    QCOMPARE(child<QLabel>("RecordPanel")->text(), "Record: 6");
    QVERIFY(controlsEnabled());
    QVERIFY(TestFrames::shows(picture(), 0));
    QVERIFY(m_window->errors.isEmpty());

    QTest::mouseClick(child<QToolButton>("bRight"), Qt::LeftButton);
    // Each step is left to finish before the next, so the two add up to frame 2.
    QVERIFY(ShownWindow::settled(m_window.get()));
    QTest::mouseClick(child<QToolButton>("bRight"), Qt::LeftButton);
    QVERIFY(ShownWindow::settled(m_window.get()));
    QCOMPARE(playText(), "Play: 3");
    QCOMPARE(showText(), "Show: 2");
    QVERIFY(TestFrames::shows(picture(), 2));

    // The item is selected already: the click opens it again from frame 0.
    click(item("2006/run3"));
    // Back from 2. A click handler that acted on a change of selection alone would leave the frame
    // where it was.
    QCOMPARE(m_window->state().CurrentFrame, 0);
    QCOMPARE(playText(), "Play: 1");
    QCOMPARE(showText(), "Show: 0");
    QVERIFY(TestFrames::shows(picture(), 0));
}

void tst_LibraryClicks::clicksBesideItemsOpenTheSelectedAgain()
{
    QVERIFY(TestFrames::writeFrames(save() + "/2006/run3", 0, 2));
    // Gives the tree a second parent row, whose branch mark can be clicked without touching the
    // selected row.
    QVERIFY(QDir().mkpath(save() + "/2007/run9"));
    QVERIFY(showWindow());
    click(item("2006/run3"));
    QVERIFY(TestFrames::shows(picture(), 0));

    QTest::mouseClick(child<QToolButton>("bRight"), Qt::LeftButton);
    QVERIFY(ShownWindow::settled(m_window.get()));
    QVERIFY(TestFrames::shows(picture(), 1));
    const QPoint emptySpace(tree()->viewport()->width() / 2, tree()->viewport()->height() - 4);
    // Makes sure of the premise: were there a row at this point, the click would select it and the
    // test would show something else.
    QVERIFY(!tree()->itemAt(emptySpace));
    clickAt(emptySpace);
    QCOMPARE(tree()->selectedItems(), QList<QTreeWidgetItem *>{item("2006/run3")});
    QCOMPARE(m_window->state().CurrentFrame, 0);
    QVERIFY(TestFrames::shows(picture(), 0));

    QTest::mouseClick(child<QToolButton>("bRight"), Qt::LeftButton);
    QVERIFY(ShownWindow::settled(m_window.get()));
    QCOMPARE(m_window->state().CurrentFrame, 1);
    const QRect row = tree()->visualItemRect(item("2007"));
    QVERIFY(item("2007")->isExpanded());
    // Half an indentation left of the row lies the mark that opens and closes it. The click closes
    // "2007" without selecting it, yet the selected clip is opened again from frame 0.
    clickAt(QPoint(row.left() - tree()->indentation() / 2, row.center().y()));
    QVERIFY(!item("2007")->isExpanded());
    QCOMPARE(tree()->selectedItems(), QList<QTreeWidgetItem *>{item("2006/run3")});
    QCOMPARE(m_window->state().CurrentFrame, 0);
    QCOMPARE(playText(), "Play: 1");
}

void tst_LibraryClicks::editedCaptionNoLongerOpens()
{
    QVERIFY(TestFrames::writeFrames(save() + "/2006/run3", 0, 2));
    QVERIFY(showWindow());
    click(item("2006/run3"));
    QTest::mouseClick(child<QToolButton>("bRight"), Qt::LeftButton);
    QVERIFY(ShownWindow::settled(m_window.get()));
    QCOMPARE(m_window->state().CurrentFrame, 1);

    QTest::keyClick(tree(), Qt::Key_F2);
    // An item view makes its editor a child of the viewport while a caption is being edited.
    auto *editor = tree()->viewport()->findChild<QLineEdit *>();
    QVERIFY(editor);
    QCOMPARE(editor->text(), "run3");
    // Selected text is replaced by the first key, so the caption becomes "x" and not "run3x".
    editor->selectAll();
    QTest::keyClicks(editor, "x");
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once the event loop runs again.
    QTRY_VERIFY(item("2006/x"));
    QTreeWidgetItem *edited = item("2006/x");

    click(edited);
    // The path is built from captions, and there is no folder "2006/x" on disk, so the frame stays
    // at 1 instead of going back to 0.
    QCOMPARE(m_window->state().CurrentFrame, 1);
    QCOMPARE(playText(), "Play: 2");
    QVERIFY(TestFrames::shows(picture(), 1));
    // The editing changes the caption, not the folder.
    QVERIFY(QFileInfo::exists(save() + "/2006/run3"));
}

void tst_LibraryClicks::glyphsByLevelAndSelection()
{
    QVERIFY(TestFrames::writeFrames(save() + "/2006/run3", 0, 1));
    QVERIFY(QDir().mkpath(save() + "/2006/run4"));
    QVERIFY(showWindow());
    // Returns each glyph found in the row, so comparing with a list of one number also shows that
    // the other two are absent.
    const auto glyphIn = [this](const QImage &shot, const char *path) {
        const QRect row = tree()->visualItemRect(item(path));
        QList<int> shown;
        for (int glyph = 0; glyph < 3; ++glyph) {
            // The outline of a glyph alone is 60 pixels of its colour.
            if (pixelsOf(shot, row, GlyphColours[glyph]) >= 60)
                shown.append(glyph);
        }
        return shown;
    };

    QImage shot = treeShot();
    QCOMPARE(glyphIn(shot, "2006"), QList<int>{2});
    QCOMPARE(glyphIn(shot, "2006/run3"), QList<int>{1});
    QCOMPARE(glyphIn(shot, "2006/run4"), QList<int>{1});

    click(item("2006/run3"));
    shot = treeShot();
    QCOMPARE(glyphIn(shot, "2006"), QList<int>{2});
    QCOMPARE(glyphIn(shot, "2006/run3"), QList<int>{0});
    QCOMPARE(glyphIn(shot, "2006/run4"), QList<int>{1});

    // The selection moves up a level: "2006" takes glyph 0 and "run3" falls back to 1, the glyph
    // of its level.
    click(item("2006"));
    shot = treeShot();
    QCOMPARE(glyphIn(shot, "2006"), QList<int>{0});
    QCOMPARE(glyphIn(shot, "2006/run3"), QList<int>{1});

    // The selection shows only while the tree has the focus; the glyph stays.
    const QColor highlight = tree()->palette().color(QPalette::Active, QPalette::Highlight);
    const QRect selectedRow = tree()->visualItemRect(item("2006"));
    // Under Wine the window may be active again only a moment after the click's answers.
    QTRY_VERIFY(pixelsOf(treeShot(), selectedRow, highlight) > 100);
    // Works because opening "run3" enabled the button; a disabled one would not take the focus,
    // and the highlight would stay.
    child<QPushButton>("bSet")->setFocus();
    QTRY_VERIFY(!tree()->hasFocus());
    shot = treeShot();
    // No pixel of the active highlight is left in the row, while glyph 0 still marks it as
    // selected.
    QCOMPARE(pixelsOf(shot, selectedRow, highlight), 0);
    QCOMPARE(glyphIn(shot, "2006"), QList<int>{0});
}

void tst_LibraryClicks::hotTracking()
{
    QVERIFY(QDir().mkpath(save() + "/2006"));
    QVERIFY(QDir().mkpath(save() + "/2007"));
    QVERIFY(showWindow());
    const QColor hot = tree()->palette().color(QPalette::Link);
    const QRect row = tree()->visualItemRect(item("2007"));
    // The colour must be absent beforehand, or finding it after the hover would prove nothing.
    QCOMPARE(pixelsOf(treeShot(), row, hot), 0);

    // Under a scale factor the offscreen platform does not hover where QTest::mouseMove
    // points (nothing at all shows hot), so the test sends the hover the window would.
    const QPoint at = row.center();
    // The old position of -1,-1 lies outside the viewport, as if the mouse were just coming in.
    QHoverEvent hover(QEvent::HoverMove, at, tree()->viewport()->mapToGlobal(at), QPoint(-1, -1));
    QApplication::sendEvent(tree()->viewport(), &hover);
    QTRY_VERIFY(pixelsOf(treeShot(), row, hot) > 0);
    QCOMPARE(pixelsOf(treeShot(), tree()->visualItemRect(item("2006")), hot), 0);
}

void tst_LibraryClicks::linksThatLeadBack()
{
#ifndef Q_OS_UNIX
    QSKIP("Folder links are made with symlink()");
#endif
    // The targets are relative to the folder holding the link: "again" leads to run1 itself, "up"
    // to the library's own folder, and "toY" and "toX" to each other's parents.
    QVERIFY(TestFrames::writeFrames(save() + "/clips/run1", 0, 1));
    QVERIFY(makeFolders(save(), {"x", "y"}));
    QVERIFY(makeLink(save(), "clips/run1/again", "."));
    QVERIFY(makeLink(save(), "clips/up", ".."));
    QVERIFY(makeLink(save(), "x/toY", "../y"));
    QVERIFY(makeLink(save(), "y/toX", "../x"));
    QVERIFY(showWindow());

    // A link to a folder already on the way down is listed but not entered. Under "x" the link
    // "toY" is followed into "y", whose "toX" would lead back to "x" and so ends the branch;
    // without this rule the reading would not end.
    QCOMPARE(itemPaths(*tree()), QStringList({"clips", "clips/run1", "clips/run1/again", "clips/up", "x", "x/toY",
                                              "x/toY/toX", "y", "y/toX", "y/toX/toY"}));
    click(item("clips/run1/again"));
    // The empty last part gives the separator at the end. The path keeps the link's own name
    // instead of the folder it leads to.
    const QString again = QStringList({"clips", "run1", "again", ""}).join(QDir::separator());
    QCOMPARE(m_window->state().VideoPath, nativeSave() + again);
    QCOMPARE(playText(), "Play: 1");
    QVERIFY(TestFrames::shows(picture(), 0));
}

void tst_LibraryClicks::unusualNamesOpen_data()
{
    QTest::addColumn<QString>("name");
    // Spaces at both ends and two in a row are lost if a name is trimmed or simplified on its way
    // from the tree to the path.
    QTest::newRow("spaces") << " two  spaces ";
    QTest::newRow("letters") << "Größe 日本語 Ταινία 🎬";
    // The %1 and %s would be replaced if the name ever served as a format string, and *?[a-z]
    // would match other names if it served as a pattern.
    QTest::newRow("shell") << "$HOME `ls` $(rm) ;&|<> *?[a-z] 'it' \"so\" \\n ~ # ! %1 %s";
    // 255 bytes is the limit for one name on the common file systems.
    QTest::newRow("longest name") << QString(255, 'n');
}

void tst_LibraryClicks::unusualNamesOpen()
{
    QFETCH(QString, name);
    if (!TestLibrary::platformTakesName(name))
        QSKIP("No folder of this name on this platform");
    QVERIFY(TestFrames::writeFrames(save() + '/' + name, 0, 1));
    QVERIFY(showWindow());
    QCOMPARE(itemPaths(*tree()), QStringList{name});

    click(item(name));
    QCOMPARE(m_window->state().VideoPath, nativeSave() + name + QDir::separator());
    QCOMPARE(playText(), "Play: 1");
    QVERIFY(TestFrames::shows(picture(), 0));
}

void tst_LibraryClicks::deepFolderOpens()
{
    QStringList names;
    for (int level = 1; level <= 30; ++level)
        names.append(QStringLiteral("level %1").arg(level));
    QVERIFY(TestFrames::writeFrames(save() + '/' + names.join('/'), 0, 1));
    QVERIFY(showWindow());
    // One row for each level, with frames in the deepest folder alone.
    QCOMPARE(itemCount(*tree()), 30);

    // This row is indented by thirty levels, the case for which click() moves the horizontal
    // scroll bar.
    click(item(names.join('/')));
    QCOMPARE(m_window->state().VideoPath, nativeSave() + names.join(QDir::separator()) + QDir::separator());
    QCOMPARE(playText(), "Play: 1");
    QVERIFY(TestFrames::shows(picture(), 0));
}

// The start of a name typed into the tree selects its row, as in any tree view, also when
// the name holds a "-": 10 years of 10 campaigns of 100 runs, 10,110 rows, all open.
void tst_LibraryClicks::typingFindsARowAmongTenThousand()
{
    // Neither the search nor the keys know the screen's scale: one run is enough for a library
    // that takes seconds to lay and to remove.
    if (qApp->devicePixelRatio() != 1.0)
        QSKIP("Run at the scale of 1 only");
    // The folders have to be there before the window, which reads them once shown.
    QVERIFY(QDir().mkpath(save()) && makeFolders(save(), campaignFolders(10, 10, 100)));
    QVERIFY(showWindow());
    // 10 years + 10 x 10 campaigns + 10 x 10 x 100 runs = 10 + 100 + 10,000.
    QCOMPARE(itemCount(*tree()), 10110);
    const QString before = m_window->state().VideoPath;

    // The keys follow each other without a pause, so the view joins them into one search. "2021"
    // alone stops at the year, and the rest leads on to the campaign.
    QTest::keyClicks(tree(), "2021-c01");
    QTreeWidgetItem *campaign = item("2021/2021-c01");
    QCOMPARE(tree()->currentItem(), campaign);
    QCOMPARE(tree()->selectedItems(), QList<QTreeWidgetItem *>{campaign});
    // By itself, "-" closes the current row of a tree view, which is the year at that point; it
    // must have gone to the search instead.
    QVERIFY(item("2021")->isExpanded());
    QVERIFY(campaign->isExpanded());
    // Selected, not opened: a row opens by a click.
    QVERIFY(ShownWindow::settled(m_window.get()));
    QCOMPARE(m_window->state().VideoPath, before);
}

void tst_LibraryClicks::loadChosenFolder_data()
{
    QTest::addColumn<int>("firstFrame");
    QTest::addColumn<bool>("rootFolder");

    QTest::newRow("with frame 0") << 0 << false;
    QTest::newRow("without frame 0") << 1 << false;
    // The root's path ends in a separator already, while other folders get one added.
    QTest::newRow("root keeps its one separator") << 0 << true;
}

void tst_LibraryClicks::loadChosenFolder()
{
    QFETCH(int, firstFrame);
    QFETCH(bool, rootFolder);
    const QString clip = m_dir->path() + "/elsewhere/clip";
    QVERIFY(TestFrames::writeFrames(clip, firstFrame, 3));
    QVERIFY(QDir().mkpath(save()));
    QVERIFY(showWindow());
    // Moves the counters off their starting values, so that their reset by the loading can be
    // seen.
    QTest::keyClick(tree(), Qt::Key_6, Qt::KeypadModifier);
    QVERIFY(ShownWindow::settled(m_window.get()));
    QCOMPARE(showText(), "Show: 1");

    m_window->answer = rootFolder ? QDir::rootPath() : clip;
    child<QAction>("Load1")->trigger();
    QVERIFY(ShownWindow::settled(m_window.get()));
    QCOMPARE(m_window->preselected, QStringList{nativeSave()});
    // The library folder becomes the current one before the dialog is answered, so a step or a
    // play in the meantime looks there.
    QCOMPARE(m_window->videoPathsWhileOpen, QStringList{nativeSave()});
    const QString expected = rootFolder ? QDir::toNativeSeparators(QDir::rootPath())
                                        : QDir::toNativeSeparators(clip) + QDir::separator();
    QCOMPARE(m_window->state().VideoPath, expected);
    // Unlike a click in the tree, Load takes a folder without frame 0 as well: the counters start
    // again and the controls are enabled, but the picture is black.
    QCOMPARE(m_window->state().CurrentFrame, 0);
    QCOMPARE(playText(), "Play: 1");
    QCOMPARE(showText(), "Show: 0");
    QVERIFY(controlsEnabled());
    if (firstFrame == 0 && !rootFolder)
        QVERIFY(TestFrames::shows(picture(), 0));
    else
        QCOMPARE(picture().pixelColor(10, 10), QColor(Qt::black));
    QVERIFY(m_window->errors.isEmpty());
}

void tst_LibraryClicks::loadCancelled()
{
    QVERIFY(TestFrames::writeFrames(save() + "/2006/run3", 0, 3));
    // Frames of the temp folder in colours of their own.
    QVERIFY(QDir().mkpath(m_dir->path() + "/temp"));
    // Frame 3 of the temp folder with the picture of number 103. The clip has a frame 3 of its
    // own, so the picture tells which folder the step at the end read.
    QVERIFY(writeJpeg(m_dir->path() + "/temp/picture3.jpg", TestFrames::pictureOf(103)));
    QVERIFY(showWindow());
    click(item("2006/run3"));
    QTest::mouseClick(child<QToolButton>("bRight"), Qt::LeftButton);
    QVERIFY(ShownWindow::settled(m_window.get()));
    QTest::mouseClick(child<QToolButton>("bRight"), Qt::LeftButton);
    QVERIFY(ShownWindow::settled(m_window.get()));
    QVERIFY(TestFrames::shows(picture(), 2));

    m_window->answer.reset();
    child<QAction>("Load1")->trigger();
    QVERIFY(ShownWindow::settled(m_window.get()));
    QCOMPARE(m_window->videoPathsWhileOpen, QStringList{nativeSave()});
    // Cancelling does not bring the clip's path back: the state goes to the temp folder, while
    // frame number, labels and picture stay as they were.
    QCOMPARE(m_window->state().VideoPath, m_window->state().AppPath + "temp" + QDir::separator());
    QCOMPARE(m_window->state().CurrentFrame, 2);
    QCOMPARE(playText(), "Play: 3");
    QCOMPARE(showText(), "Show: 2");
    QVERIFY(TestFrames::shows(picture(), 2));
    QVERIFY(controlsEnabled());

    // The next step looks in the temp folder, though the picture is still the clip's.
    QTest::mouseClick(child<QToolButton>("bRight"), Qt::LeftButton);
    QVERIFY(ShownWindow::settled(m_window.get()));
    // The step goes from 2 to 3 and finds the temp folder's frame; 3 in place of 103 would mean
    // that the clip was still in use.
    QVERIFY(TestFrames::shows(picture(), 103));
}

void tst_LibraryClicks::loadWithoutLibrary()
{
    QVERIFY(showWindow());
    m_window->answer.reset();
    child<QAction>("Load1")->trigger();
    QVERIFY(ShownWindow::settled(m_window.get()));
    // One entry: the dialog is opened once even if there is no library to preselect.
    QCOMPARE(m_window->preselected, QStringList{QString()});
    QCOMPARE(m_window->state().VideoPath, m_window->state().AppPath + "temp" + QDir::separator());
    QVERIFY(controlsDisabled());
    QCOMPARE(playText(), "Play: 0");
}

void tst_LibraryClicks::realFolderDialog_data()
{
    QTest::addColumn<bool>("choose");
    QTest::newRow("chosen") << true;
    QTest::newRow("cancelled") << false;
}

void tst_LibraryClicks::realFolderDialog()
{
#ifdef Q_OS_WIN
    QSKIP("On Windows the window opens the shell's folder browser: tst_shellfolderbrowser");
#endif
    QFETCH(bool, choose);
    QVERIFY(TestFrames::writeFrames(save() + "/2006/run3", 0, 1));
    // Frame 0 only: the play that goes on after the opening keeps it on show.
    const QString clip = m_dir->path() + "/elsewhere/clip";
    QVERIFY(TestFrames::writeFrames(clip, 0, 0));
    QVERIFY(showWindow());
    m_window->realDialog = true;
    click(item("2006/run3"));
    QTest::mouseClick(child<QToolButton>("bPlay"), Qt::LeftButton);
    QVERIFY(ShownWindow::settled(m_window.get()));
    // The clip ends at frame 1, but the play counts on past it, and the last picture that was
    // found stays on show.
    QTRY_VERIFY(m_window->state().CurrentFrame >= 2);
    QVERIFY(TestFrames::shows(picture(), 1));

    // What the dialog showed, and what happened behind it, noted while it was open.
    struct Seen
    {
        QString title;
        QString text;
        bool textAboveTree = false;
        Qt::WindowModality modality = Qt::NonModal;
        QWidget *parent = nullptr;
        QString preselected;
        bool ticked = false;
        QString videoPath;
        bool answered = false;
    } seen;
    // Has to exist before the trigger, which blocks until the dialog closes. What the callback
    // sees goes into `seen` and is compared afterwards, when the dialog is no longer open.
    const AnswerNextModal answer([&](QWidget *box) {
        // Another kind of box leaves `seen` at its defaults, and the comparisons below then fail.
        auto *dialog = qobject_cast<FolderDialog *>(box);
        if (!dialog)
            return;
        seen.title = dialog->windowTitle();
        const auto *text = dialog->findChild<QLabel *>("FolderDialogText");
        const auto *tree = dialog->findChild<QTreeView *>("FolderTree");
        if (text && tree) {
            seen.text = text->text();
            seen.textAboveTree = text->isVisible() && text->geometry().bottom() < tree->geometry().top();
        }
        seen.modality = dialog->windowModality();
        seen.parent = dialog->parentWidget();
        seen.preselected = dialog->folder();
        // Play goes on behind the dialog, in the library folder, where there are no frames.
        const qint32 before = m_window->state().CurrentFrame;
        // Three more frames while the dialog is open show that it does not stop the player's
        // timer.
        seen.ticked = QTest::qWaitFor([&] { return m_window->state().CurrentFrame >= before + 3; });
        seen.videoPath = m_window->state().VideoPath;

        // Comes last, as it closes the dialog, from which all the rest is read.
        seen.answered = answerFolderDialog(dialog, choose ? std::optional<QString>(clip) : std::nullopt);
    });
    child<QAction>("Load1")->trigger();
    QVERIFY(ShownWindow::settled(m_window.get()));
    QVERIFY(!QApplication::activeModalWidget());

    QCOMPARE(seen.title, "Select Directory");
    QCOMPARE(seen.text, "Select Directory");
    QVERIFY(seen.textAboveTree);
    QCOMPARE(seen.modality, Qt::ApplicationModal);
    QCOMPARE(seen.parent, m_window.get());
    // folder() gives the path without a separator at its end, so one is added before comparing.
    QCOMPARE(seen.preselected + QDir::separator(), nativeSave());
    QVERIFY(seen.ticked);
    QCOMPARE(seen.videoPath, nativeSave());
    QVERIFY(seen.answered);
    if (choose) {
        QCOMPARE(m_window->state().VideoPath, QDir::toNativeSeparators(clip) + QDir::separator());
        // The play goes on while this is checked, so the picture is compared and not the frame
        // number, which keeps changing.
        QVERIFY(TestFrames::shows(picture(), 0));
    } else {
        QCOMPARE(m_window->state().VideoPath, m_window->state().AppPath + "temp" + QDir::separator());
        // The temp folder has no frames, so the clip's last picture remains.
        QVERIFY(TestFrames::shows(picture(), 1));
    }
    QVERIFY(m_window->player()->isPlaying());
    QVERIFY(m_window->errors.isEmpty());
}

// The program keeps nothing between runs: choosing a folder, or not, writes no file,
// not even the folder dialog's history.
void tst_LibraryClicks::folderDialogWritesNothing()
{
#ifdef Q_OS_WIN
    QSKIP("On Windows the window opens the shell's folder browser: tst_shellfolderbrowser");
#endif
    QVERIFY(TestFrames::writeFrames(save() + "/2006/run3", 0, 1));
    QVERIFY(showWindow());
    m_window->realDialog = true;
    const QString run3 = nativeSave() + "2006" + QDir::separator() + "run3" + QDir::separator();
    // Cancelled first, then chosen, in the same window; the home is checked after each, so a file
    // written by either answer is found.
    for (const bool choose : {false, true}) {
        bool answered = false;
        // Made anew in each turn, since each opening of the dialog needs its own answer.
        const AnswerNextModal answer([&](QWidget *box) { answered = answerFolderDialog(box, choose ? std::optional<QString>(run3) : std::nullopt); });
        child<QAction>("Load1")->trigger();
        QVERIFY(ShownWindow::settled(m_window.get()));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(answered);
        // The typed path ends in a separator already, and the state must not get a second one.
        QCOMPARE(m_window->state().VideoPath, choose ? run3 : m_window->state().AppPath + "temp" + QDir::separator());
        QCOMPARE(entriesBelow(m_home.path()), QStringList());
    }
}

// The dialog opens where the user can see the folder it preselects, also when that folder
// is far down the file system's tree and the tree's levels arrive after the dialog opened.
void tst_LibraryClicks::folderDialogShowsItsPreselection()
{
#ifdef Q_OS_WIN
    QSKIP("On Windows the window opens the shell's folder browser: tst_shellfolderbrowser");
#endif
    // Sixty folders sort before "save": its row lies well below the first screenful.
    for (int i = 0; i < 60; ++i)
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0')))));
    // This creates "save" itself, the 61st folder beside the sixty.
    QVERIFY(TestFrames::writeFrames(save() + "/2006/run3", 0, 1));
    QVERIFY(showWindow());
    m_window->realDialog = true;

    struct Seen
    {
        QString current;
        int rowsBesideSave = 0;
        int row = -1;
        bool inView = false;
        QRect rect;
        QRect view;
        bool answered = false;
    } seen;
    const AnswerNextModal answer([&](QWidget *box) {
        auto *tree = box->findChild<QTreeWidget *>("FolderTree");
        if (!tree)
            return;
        // The levels on the way arrive after the dialog has opened, the tree opens towards
        // "save" as they come, and then it must be in view, below the 60 folders beside it.
        seen.inView = QTest::qWaitFor([&] {
            const QTreeWidgetItem *current = tree->currentItem();
            // The item's data under Qt::UserRole holds the folder's path; the caption would be its
            // name at most.
            seen.current = current ? QDir::toNativeSeparators(current->data(0, Qt::UserRole).toString()) : QString();
            seen.rowsBesideSave = current && current->parent() ? current->parent()->childCount() : 0;
            // indexOfChild() takes a pointer to a non-const item but does not change it.
            seen.row = current && current->parent() ? current->parent()->indexOfChild(const_cast<QTreeWidgetItem *>(current)) : -1;
            seen.rect = current ? tree->visualItemRect(current) : QRect();
            seen.view = tree->viewport()->rect();
            // The whole row has to lie inside the viewport; one cut off at the edge does not
            // count.
            return seen.current + QDir::separator() == nativeSave() && seen.rect.isValid() && seen.view.contains(seen.rect);
        });
        // Cancelled even if the wait ran out, or the trigger would not return and the test would
        // hang instead of failing.
        seen.answered = answerFolderDialog(box, std::nullopt);
    });
    child<QAction>("Load1")->trigger();
    QVERIFY(ShownWindow::settled(m_window.get()));
    QVERIFY(!QApplication::activeModalWidget());

    QCOMPARE(seen.current + QDir::separator(), nativeSave());
    QVERIFY(seen.answered);
    // The sixty folders and "save" itself.
    QCOMPARE(seen.rowsBesideSave, 61);
    // Counted from 0: a00 to a59 take the rows 0 to 59.
    QCOMPARE(seen.row, 60);
    QVERIFY2(seen.inView, qPrintable(QStringLiteral("selected row at %1,%2 %3x%4, view %5x%6")
                                         .arg(seen.rect.x()).arg(seen.rect.y()).arg(seen.rect.width()).arg(seen.rect.height())
                                         .arg(seen.view.width()).arg(seen.view.height())));
}

void tst_LibraryClicks::folderDialogFollowsLaterSorts_data()
{
    QTest::addColumn<bool>("userMoves");
    QTest::newRow("preselection kept in view") << false;
    QTest::newRow("the user's place kept after a move") << true;
}

// The tree's levels come in after the dialog has opened, and each one that comes brings the
// preselected folder back into view; once the user has moved elsewhere, the view is theirs.
void tst_LibraryClicks::folderDialogFollowsLaterSorts()
{
#ifdef Q_OS_WIN
    QSKIP("On Windows the window opens the shell's folder browser: tst_shellfolderbrowser");
#endif
    QFETCH(bool, userMoves);
    // So many folders after "save" that the rows of one of them opened push it out of view.
    constexpr int Beside = 200;
    // Makes z000/inner000 to z199/inner199, as arg() replaces both places of %1. Each has one
    // subfolder, so that opening it later brings in one more level.
    for (int i = 0; i < Beside; ++i)
        QVERIFY(QDir().mkpath(m_dir->filePath(QStringLiteral("z%1/inner%1").arg(i, 3, 10, QLatin1Char('0')))));
    QVERIFY(QDir().mkpath(save()));
    QVERIFY(showWindow());
    m_window->realDialog = true;

    struct Seen
    {
        // Whether the preselection was in view to begin with; without that, the later checks would
        // say nothing about keeping it there.
        bool reached = false;
        bool levelRead = false;
        QString current;
        QString line;
        bool inView = false;
        bool answered = false;
    } seen;
    const AnswerNextModal answer([&](QWidget *box) {
        auto *tree = box->findChild<QTreeWidget *>("FolderTree");
        auto *line = box->findChild<QLineEdit *>("FolderPath");
        if (!tree || !line)
            return;
        const auto pathOf = [](const QTreeWidgetItem *item) { return item ? item->data(0, Qt::UserRole).toString() : QString(); };
        // False for a missing item too, so the polling below can start before the tree has a
        // current row.
        const auto visible = [tree](const QTreeWidgetItem *item) {
            const QRect row = item ? tree->visualItemRect(item) : QRect();
            return row.isValid() && tree->viewport()->rect().contains(row);
        };
        seen.reached = QTest::qWaitFor([&] { return pathOf(tree->currentItem()) == save() && visible(tree->currentItem()); });
        // The row that has to be in view at the end: "save", or the row the user has moved to.
        QTreeWidgetItem *followed = tree->currentItem();
        QTreeWidgetItem *library = followed ? followed->parent() : nullptr;
        if (userMoves) {
            // Home goes to the tree's first row, the root of the file system, and so counts as a
            // move of the user's.
            QTest::keyClick(tree, Qt::Key_Home);
            followed = tree->currentItem();
        }
        // A level more comes in: the last folder beside "save" opened, far below it.
        QTreeWidgetItem *beside = library ? library->child(library->childCount() - 1) : nullptr;
        if (beside) {
            // Opened by code and not by a key or click, so it neither moves the current row nor
            // counts as a move of the user's.
            beside->setExpanded(true);
            // The one child is the folder's "inner", so its level has arrived.
            seen.levelRead = QTest::qWaitFor([beside] { return beside->childCount() == 1; });
        }
        seen.current = pathOf(tree->currentItem());
        seen.line = line->text();
        seen.inView = visible(followed);
        seen.answered = answerFolderDialog(box, std::nullopt);
    });
    child<QAction>("Load1")->trigger();
    QVERIFY(ShownWindow::settled(m_window.get()));
    QVERIFY(!QApplication::activeModalWidget());

    QVERIFY(seen.reached);
    QVERIFY(seen.levelRead);
    QVERIFY(seen.answered);
    if (userMoves) {
        // The late level must pull neither the current row nor the text of the line back to
        // "save".
        QCOMPARE(seen.current, QDir::rootPath());
        QCOMPARE(seen.line, QDir::toNativeSeparators(QDir::rootPath()));
    } else {
        QCOMPARE(seen.current + QDir::separator(), nativeSave());
        QCOMPARE(seen.line + QDir::separator(), nativeSave());
    }
    // Checks `followed`, which is a different row in the two cases.
    QVERIFY(seen.inView);
}

QTEST_MAIN(tst_LibraryClicks)
#include "tst_libraryclicks.moc"

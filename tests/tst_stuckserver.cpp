#include "decodeahead.h"
#include "fileworker.h"
#include "folderdialog.h"
#include "frameview.h"
#include "libraryloader.h"
#include "mainform.h"
#include "modalanswer.h"
#include "player.h"
#include "playerinsight.h"
#include "shownwindow.h"
#include "slowmount.h"
#include "stuckserver.h"
#include "testframes.h"
#include "testlibrary.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <optional>

// The window with part of its library on a file server that stops answering (tavrel-slowfs):
// whatever waits on the server never holds up what the local disk can answer, and an answer
// that comes late never undoes what the user did since. Nothing here touches the mount
// itself: a call of the test's own thread on a held mount would hold the test.
namespace {

constexpr int LastFrame = 20;

// The window, with a say in File > Load's dialog: something runs as it is to open, and then
// either the real dialog opens or one that is cancelled at once.
class LoadWindow : public TFormMain
{
public:
    using TFormMain::TFormMain;

    std::function<void()> whenOpening;
    bool realDialog = false;
    std::optional<QString> chosen; // what a dialog that is not the real one chooses
    QStringList preselected; // what each dialog opened was asked to preselect

protected:
    std::optional<QString> chooseFolder(const QString &preselect) override
    {
        preselected.append(preselect);
        if (whenOpening)
            whenOpening();
        return realDialog ? TFormMain::chooseFolder(preselect) : chosen;
    }
};

} // namespace

class tst_StuckServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void localClickWhileServerHoldsAClick();
    void localClipWhileServerHoldsEveryFrameWorker();
    void localClipWhileServerHoldsTheClipOpenedBefore();
    void okBeforeTheCheckThenAnotherFolder();
    void workersStuckOnTheServerAreLetGo();
    void waitingSaidOnlyWhileWaiting_data();
    void waitingSaidOnlyWhileWaiting();
    void lateFolderAnswerOpensNoSecondDialog();
    void folderDialogAnswersWhileServerStopped_data();
    void folderDialogAnswersWhileServerStopped();

private:
    // The window on the app folder `app`, with the library read.
    template<typename Window = TFormMain>
    Window *showWindow(const QString &app);
    void click(const QString &itemPath);
    QString folderOf(const QString &itemPath) const;
    QString showText() const { return m_window->findChild<QLabel *>(QStringLiteral("ShowPanel"))->text(); }
    QString recordText() const { return m_window->findChild<QLabel *>(QStringLiteral("RecordPanel"))->text(); }
    const QImage &display() const { return m_window->findChild<FrameView *>(QStringLiteral("Image1"))->picture(); }

    // The server's side: save/far, a clip. Served at m_mount.
    QTemporaryDir m_served;
    std::unique_ptr<SlowMount> m_mount;
    std::unique_ptr<StuckTestRescue> m_rescue;
    // The user's app folder: save/near, a clip on the local disk, and save/server, a link
    // to the server's save.
    std::unique_ptr<QTemporaryDir> m_app;
    std::unique_ptr<TFormMain> m_window;
};

void tst_StuckServer::initTestCase()
{
    QVERIFY(m_served.isValid());
    QVERIFY(TestFrames::writeFrames(m_served.filePath(QStringLiteral("save/far")), 0, LastFrame));
    // A clip whose frames run to 560: 561 frames recorded, so that a jump of 20 s goes from 0.
    QVERIFY(TestFrames::writeFrames(m_served.filePath(QStringLiteral("save/long")), 0, 1));
    QVERIFY(TestFrames::writeFrames(m_served.filePath(QStringLiteral("save/long")), 560, 560));
}

void tst_StuckServer::init()
{
    m_mount = std::make_unique<SlowMount>(m_served.path());
    QVERIFY2(m_mount->isMounted(), qPrintable(m_mount->error()));
    m_rescue = std::make_unique<StuckTestRescue>(*m_mount);
    m_app = std::make_unique<QTemporaryDir>();
    QVERIFY(m_app->isValid());
    QVERIFY(TestFrames::writeFrames(m_app->filePath(QStringLiteral("save/near")), 0, LastFrame));
    QVERIFY(TestLibrary::makeLink(m_app->path(), QStringLiteral("save/server"), m_mount->mountPoint() + QStringLiteral("/save")));
}

void tst_StuckServer::cleanup()
{
    // Before the mount goes: a window whose workers still wait lets them go on closing.
    TestFrames::closeModalBoxes();
    if (m_mount)
        m_mount->release();
    m_window.reset();
    // The links into the mount go before it: removing the folder must not walk the server.
    m_app.reset();
    m_rescue.reset();
    m_mount.reset();
}

template<typename Window>
Window *tst_StuckServer::showWindow(const QString &app)
{
    auto window = std::make_unique<Window>(app);
    Window *shown = window.get();
    m_window = std::move(window);
    m_window->show();
    if (!QTest::qWaitForWindowExposed(m_window.get()) || !ShownWindow::settled(m_window.get()))
        return nullptr;
    return shown;
}

QString tst_StuckServer::folderOf(const QString &itemPath) const
{
    return QDir::toNativeSeparators(m_app->path() + QStringLiteral("/save/") + itemPath + QLatin1Char('/'));
}

// A click on the item, as the user makes it.
void tst_StuckServer::click(const QString &itemPath)
{
    auto *tree = m_window->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    QTreeWidgetItem *item = TestLibrary::findItem(*tree, itemPath);
    QVERIFY2(item, qPrintable(itemPath));
    const QRect row = tree->visualItemRect(item);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 20, row.center().y()));
}

// A click on a clip whose folder test the server holds, then on a local clip: the local one
// opens at once, and stays open when the server answers the first.
void tst_StuckServer::localClickWhileServerHoldsAClick()
{
    QVERIFY(showWindow(m_app->path()));
    QVERIFY(m_mount->stop());
    click(QStringLiteral("server/far"));
    QTRY_VERIFY(m_mount->heldCalls() >= 1);

    click(QStringLiteral("near"));
    QTRY_COMPARE(m_window->state().VideoPath, folderOf(QStringLiteral("near")));
    QTRY_VERIFY(TestFrames::shows(display(), 0));
    QVERIFY(m_mount->heldCalls() >= 1);

    QVERIFY(m_mount->release());
    QVERIFY(ShownWindow::settled(m_window.get()));
    QCOMPARE(m_window->state().VideoPath, folderOf(QStringLiteral("near")));
    QCOMPARE(showText(), QStringLiteral("Show: 0"));
}

// While every frame worker waits on the server, the frames of a local clip are still read.
void tst_StuckServer::localClipWhileServerHoldsEveryFrameWorker()
{
    QVERIFY(showWindow(m_app->path()));
    const PlayerInsight insight(*m_window->player());
    click(QStringLiteral("server/far"));
    QTRY_COMPARE(m_window->state().VideoPath, folderOf(QStringLiteral("server/far")));
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(m_window.get(), Qt::Key_6, Qt::KeypadModifier);
    QVERIFY(ShownWindow::settled(m_window.get()));
    QVERIFY(TestFrames::shows(display(), 3));

    // Each step asks for a frame and one more ahead: more than enough to hold every worker.
    QVERIFY(m_mount->stop());
    for (int step = 0; step < insight.frameWorkers() + 1; ++step)
        QTest::keyClick(m_window.get(), Qt::Key_6, Qt::KeypadModifier);
    QTRY_VERIFY(m_mount->heldCalls() >= insight.frameWorkers());

    click(QStringLiteral("near"));
    QTRY_COMPARE(m_window->state().VideoPath, folderOf(QStringLiteral("near")));
    QTRY_VERIFY(TestFrames::shows(display(), 0));
    QVERIFY(m_mount->heldCalls() >= insight.frameWorkers());

    // The steps' frames come after the clip that replaced them: they are not shown.
    QVERIFY(m_mount->release());
    QVERIFY(ShownWindow::settled(m_window.get()));
    QVERIFY(TestFrames::shows(display(), 0));
    QCOMPARE(showText(), QStringLiteral("Show: 0"));
}

// A clip opened by File > Load from the server, which stops answering while it lists the clip
// and opens its folder, then a local clip: the local clip opens, shows its frames and steps,
// and when the server answers at last, what comes of the clip before changes nothing: neither
// the frame count nor how far a jump of 20 s goes.
void tst_StuckServer::localClipWhileServerHoldsTheClipOpenedBefore()
{
    auto *window = showWindow<LoadWindow>(m_app->path());
    QVERIFY(window);
    window->chosen = m_mount->mountPoint() + QStringLiteral("/save/long");
    QVERIFY(m_mount->stop());
    window->Load1Click();
    QTRY_COMPARE(window->preselected.size(), 1);
    // Its listing, and the opening of its folder for the frames ahead (which the kernel holds
    // behind the listing's lookup of the same folder).
    QTRY_VERIFY(m_mount->heldCalls() >= 1);

    click(QStringLiteral("near"));
    QTRY_COMPARE(m_window->state().VideoPath, folderOf(QStringLiteral("near")));
    QTRY_VERIFY(TestFrames::shows(display(), 0));
    QTRY_COMPARE(recordText(), QStringLiteral("Record: %1").arg(LastFrame + 1));
    for (int step = 0; step < 2; ++step)
        QTest::keyClick(m_window.get(), Qt::Key_6, Qt::KeypadModifier);
    QTRY_VERIFY(TestFrames::shows(display(), 2));
    QCOMPARE(showText(), QStringLiteral("Show: 2"));

    QVERIFY(m_mount->release());
    QVERIFY(ShownWindow::settled(m_window.get()));
    QCOMPARE(recordText(), QStringLiteral("Record: %1").arg(LastFrame + 1));
    QTest::keyClick(m_window.get(), Qt::Key_8, Qt::KeypadModifier);
    QVERIFY(ShownWindow::settled(m_window.get()));
    QCOMPARE(showText(), QStringLiteral("Show: 2"));
    QCOMPARE(m_window->state().VideoPath, folderOf(QStringLiteral("near")));
}

// OK pressed while the server holds the check of the folder typed, then another folder typed
// in its place: the dialog waits for OK again, whatever comes back for either.
void tst_StuckServer::okBeforeTheCheckThenAnotherFolder()
{
    FolderDialog dialog;
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    auto *line = dialog.findChild<QLineEdit *>(QStringLiteral("FolderPath"));
    QVERIFY(m_mount->stop());
    line->setText(m_mount->mountPoint() + QStringLiteral("/save/far"));
    QTRY_VERIFY(m_mount->heldCalls() >= 1);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QVERIFY(dialog.isVisible());

    const QString near = QDir::toNativeSeparators(m_app->filePath(QStringLiteral("save/near")));
    line->setText(near);
    QTRY_VERIFY(dialog.folderConfirmed());
    QVERIFY(dialog.checking());
    QVERIFY(dialog.isVisible());
    QVERIFY(m_mount->release());
    QTRY_VERIFY(!dialog.checking());
    QVERIFY(dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    // OK now takes the folder typed last.
    QVERIFY(dialog.folderConfirmed());
    QTest::keyClick(&dialog, Qt::Key_Return);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.folder(), near);
}

// A stop lets go of the workers that a server holds, once it has waited out its patience for
// them, and says so; nothing they find afterwards reaches their owners.
void tst_StuckServer::workersStuckOnTheServerAreLetGo()
{
    const QString far = m_mount->mountPoint() + QStringLiteral("/save/far/");
    QVERIFY(m_mount->stop());
    auto files = std::make_unique<FileWorker>();
    bool answered = false;
    files->run([far] { return QFileInfo::exists(far); }, [&answered](bool) { answered = true; });
    auto frames = std::make_unique<DecodeAhead>(1);
    frames->fetch(far + QStringLiteral("picture1.jpg"), QSize(64, 48), [&answered](PreparedFrame, bool) { answered = true; });
    QTRY_COMPARE(m_mount->heldCalls(), 2);

    const WorkerThreads::Stopped filesStopped = files->stop();
    const WorkerThreads::Stopped framesStopped = frames->stop();
    QVERIFY(m_mount->release());
    QVERIFY(filesStopped.letGo >= 1);
    QVERIFY(filesStopped.outwaited);
    QVERIFY(framesStopped.letGo >= 1);
    QVERIFY(framesStopped.outwaited);
    // The threads let go have had their answers and ended, before their owners go.
    QTRY_COMPARE(workerThreadsRunning(), 0);
    QCoreApplication::processEvents();
    QVERIFY(!answered);
}

void tst_StuckServer::waitingSaidOnlyWhileWaiting_data()
{
    QTest::addColumn<bool>("libraryOnServer");
    QTest::newRow("library on the local disk") << false;
    QTest::newRow("library on a server that stopped answering") << true;
}

// File > Load's dialog left open for two seconds, twice the patience of the status bar: it
// says what the program waits for only where something is waited for, the library on a server
// that does not answer; nothing while the dialog is merely open.
void tst_StuckServer::waitingSaidOnlyWhileWaiting()
{
#ifdef Q_OS_WIN
    QSKIP("On Windows the window opens the shell's folder browser");
#endif
    QFETCH(bool, libraryOnServer);
    if (libraryOnServer) {
        QVERIFY(QDir(m_app->path()).rename(QStringLiteral("save"), QStringLiteral("local")));
        QVERIFY(TestLibrary::makeLink(m_app->path(), QStringLiteral("save"), m_mount->mountPoint() + QStringLiteral("/save")));
    }
    auto *window = showWindow<LoadWindow>(m_app->path());
    QVERIFY(window);
    window->realDialog = true;
    if (libraryOnServer)
        QVERIFY(m_mount->stop());
    auto *waitPanel = window->findChild<QLabel *>(QStringLiteral("WaitPanel"));
    QString waitingSaid;
    const AnswerNextModal answer([&](QWidget *dialog) {
        QTest::qWait(2000);
        if (waitPanel->isVisible())
            waitingSaid = waitPanel->text();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    window->Load1Click();
    QTRY_VERIFY_WITH_TIMEOUT(answer.answered() && !QApplication::activeModalWidget(), 20000);
    QVERIFY(m_mount->release());
    QVERIFY(ShownWindow::settled(window));

    const QString save = QDir::toNativeSeparators(m_app->path() + QStringLiteral("/save/"));
    QCOMPARE(waitingSaid, libraryOnServer ? QStringLiteral("Waiting for ") + save : QString());
    QVERIFY(!waitPanel->isVisible());
}

// File > Load opens its dialog without the preselection when the server holds the test of
// the folder to preselect; the answer that comes while the dialog is open opens no second.
void tst_StuckServer::lateFolderAnswerOpensNoSecondDialog()
{
    // The whole library on the server: save is a link to the server's.
    QVERIFY(QDir(m_app->path()).rename(QStringLiteral("save"), QStringLiteral("local")));
    QVERIFY(TestLibrary::makeLink(m_app->path(), QStringLiteral("save"), m_mount->mountPoint() + QStringLiteral("/save")));
    auto *window = showWindow<LoadWindow>(m_app->path());
    QVERIFY(window);
    bool answeredWhileOpen = false;
    window->whenOpening = [&] {
        if (!m_mount->release())
            return;
        answeredWhileOpen = QTest::qWaitFor([window] { return window->library()->idle(); }, 10000);
    };

    QVERIFY(m_mount->stop());
    window->Load1Click();
    QTRY_COMPARE_WITH_TIMEOUT(window->preselected.size(), 1, 10000);
    QVERIFY(answeredWhileOpen);
    QVERIFY(ShownWindow::settled(window));
    QCOMPARE(window->preselected, QStringList{QString()});
    QCOMPARE(window->state().VideoPath, QDir::toNativeSeparators(m_app->path() + QStringLiteral("/temp/")));
}

void tst_StuckServer::folderDialogAnswersWhileServerStopped_data()
{
    QTest::addColumn<bool>("preselectionFound");
    QTest::newRow("stopped before File > Load") << false;
    QTest::newRow("stopped once the preselection was found") << true;
}

// The folder dialog opens, repaints, takes a folder typed into the line that lies on the
// stopped server, and closes with Escape, while everything on the way to the library waits on
// the server.
void tst_StuckServer::folderDialogAnswersWhileServerStopped()
{
#ifdef Q_OS_WIN
    QSKIP("On Windows the window opens the shell's folder browser");
#endif
    QFETCH(bool, preselectionFound);
    QVERIFY(QDir(m_app->path()).rename(QStringLiteral("save"), QStringLiteral("local")));
    QVERIFY(TestLibrary::makeLink(m_app->path(), QStringLiteral("save"), m_mount->mountPoint() + QStringLiteral("/save")));
    auto *window = showWindow<LoadWindow>(m_app->path());
    QVERIFY(window);
    window->realDialog = true;
    window->whenOpening = [&] { m_mount->stop(); };
    if (!preselectionFound)
        QVERIFY(m_mount->stop());

    struct Seen
    {
        bool opened = false;
        bool ticked = false;
        bool painted = false;
        bool tickedWhileChecking = false;
        QString line;
    } seen;
    const AnswerNextModal answer([&](QWidget *dialog) {
        seen.opened = true;
        seen.line = dialog->findChild<QLineEdit *>(QStringLiteral("FolderPath"))->text();
        seen.ticked = guiThreadTicks();
        seen.painted = !dialog->grab().isNull();
        // A folder on the server, typed in: whether it is one is asked of the server.
        dialog->findChild<QLineEdit *>(QStringLiteral("FolderPath"))->setText(m_mount->mountPoint() + QStringLiteral("/save/far"));
        QTest::keyClick(dialog, Qt::Key_Return);
        seen.tickedWhileChecking = guiThreadTicks();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    window->Load1Click();
    QTRY_VERIFY_WITH_TIMEOUT(seen.opened && !QApplication::activeModalWidget(), 40000);
    QVERIFY2(m_mount->heldCalls() >= 1, "the server was killed: the GUI thread waited for it");
    QVERIFY(m_mount->release());
    QVERIFY(ShownWindow::settled(window));

    QVERIFY(seen.ticked);
    QVERIFY(seen.painted);
    QVERIFY(seen.tickedWhileChecking);
    const QString save = QDir::toNativeSeparators(m_app->path() + QStringLiteral("/save"));
    QCOMPARE(window->preselected, QStringList{preselectionFound ? save + QDir::separator() : QString()});
    QCOMPARE(seen.line, preselectionFound ? save : QString());
    // Cancelled: back to "temp", nothing opened.
    QCOMPARE(window->state().VideoPath, QDir::toNativeSeparators(m_app->path() + QStringLiteral("/temp/")));
}

QTEST_MAIN(tst_StuckServer)
#include "tst_stuckserver.moc"

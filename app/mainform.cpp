/*
 * Joins the main window's controls to the player and the library loader, which do the work.
 * Buttons, tree clicks and keypad keys end in small slots that call the player, and its signals
 * bring back the texts, frames and errors to show. Each showing by the program resets the player
 * and reads the library into the tree. Loading from the menu takes two steps: the loader looks for
 * a folder to preselect, then its answer or a timeout opens the dialog. Closing the window and
 * ending the session ask the same question.
 */
#include "mainform.h"

#include "closeconfirmation.h"
#include "counterlabel.h"
#include "folderchoice.h"
#include "folderpaths.h"
#include "framesurface.h"
#include "frameview.h"
#include "keypreview.h"
#include "libraryloader.h"
#include "librarytree.h"
#include "librarytreefiller.h"
#include "messagetexts.h"
#include "player.h"
#include "screenfit.h"
#include "sessionendquestion.h"
#include "treeclickwatcher.h"
#include "treekeys.h"
#include "version.h"
#include "waitwatch.h"
#include "videofolders.h"
#include "windowlog.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSessionManager>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

TFormMain::TFormMain(const QString &appPath, QWidget *parent)
    : QMainWindow(parent)
    , m_pictures(FrameSurface::sharedPictures())
    , m_player(new Player(this, FrameSurface::memoryOf(m_pictures)))
    , m_library(new LibraryLoader(this))
    , m_preselectPatience(new QTimer(this))
{
    m_preselectPatience->setSingleShot(true);
    // Running out of patience counts as an answer without a folder: the dialog opens with nothing
    // preselected.
    connect(m_preselectPatience, &QTimer::timeout, this, [this] { chooseVideoFolder(QString()); });
    // The controls must exist before the two connect steps use them, and the player's signals are
    // connected before FormCreate gives it its path, so nothing it emits from then on is missed.
    buildControls();
    connectControls();
    connectPlayer();
    FormCreate(appPath);
    m_screenFit->fit();
}

TFormMain::~TFormMain() = default;

const PlayerState &TFormMain::state() const
{
    return m_player->state();
}

void TFormMain::connectControls()
{
    connect(bLeft, &QToolButton::clicked, this, &TFormMain::bLeftClick);
    connect(bpLeft, &QToolButton::clicked, this, &TFormMain::bLeftClick);
    connect(bRight, &QToolButton::clicked, this, &TFormMain::bRightClick);
    connect(bpRight, &QToolButton::clicked, this, &TFormMain::bRightClick);
    connect(bMinus20, &QToolButton::clicked, this, &TFormMain::bMinus20Click);
    connect(bPlus20, &QToolButton::clicked, this, &TFormMain::bPlus20Click);
    connect(bSet, &QPushButton::clicked, this, &TFormMain::bSetClick);
    connect(bfirst, &QToolButton::clicked, this, &TFormMain::bfirstClick);
    connect(blast, &QToolButton::clicked, this, &TFormMain::blastClick);
    connect(bPlay, &QToolButton::clicked, this, &TFormMain::bPlayClick);
    connect(bPause, &QToolButton::clicked, this, &TFormMain::bPauseClick);
    connect(Exit1, &QAction::triggered, this, &TFormMain::Exit1Click);
    connect(N1, &QAction::triggered, this, &TFormMain::N1Click);
    connect(Load1, &QAction::triggered, this, &TFormMain::Load1Click);
    connect(new TreeClickWatcher(TreeView1), &TreeClickWatcher::clicked, this, &TFormMain::TreeView1Click);
    new TreeKeys(TreeView1);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [](QTreeWidgetItem *row) {
        // The current row is null when the tree is emptied, as FormShow does.
        if (row)
            qCInfo(lcWindow).noquote() << "row:" << SelectedPath(row);
    });
    connect(new KeyPreview(this), &KeyPreview::commandKeyPressed, this, &TFormMain::FormKeyDown);
    // Logging off or shutting down asks too; only No keeps the session from ending.
    m_sessionEnd = new SessionEndQuestion([this] { return FormCloseQuery(); }, this);
    connect(qApp, &QGuiApplication::commitDataRequest, m_sessionEnd, [this](QSessionManager &manager) {
        // Without leave to interact no box may be shown, so the session goes on ending unasked.
        if (!manager.allowsInteraction())
            return;
        if (!m_sessionEnd->sessionEnding())
            manager.cancel();
        // Given back after either answer, so that the session manager can let other programs ask
        // their questions.
        manager.release();
    });
}

void TFormMain::connectPlayer()
{
    connect(m_player, &Player::showTextChanged, ShowPanel, &CounterLabel::showText);
    connect(m_player, &Player::showTextChanged, this, [](const QString &text) { qCInfo(lcWindow).noquote() << text; });
    connect(m_player, &Player::playTextChanged, this, &TFormMain::setPlayText);
    connect(m_player, &Player::recordTextChanged, RecordPanel, &QLabel::setText);
    connect(m_player, &Player::controlsEnabled, this, &TFormMain::enableControls);
    connect(m_player, &Player::frameReady, Image1, &FrameView::showFrame);
    connect(m_player, &Player::failed, this, &TFormMain::showError);
    // The way back of the frames' path: a resized display tells the player which size the next
    // frames should cover.
    connect(Image1, &FrameView::coverSizeChanged, m_player, &Player::setCoverSize);
    new LibraryTreeFiller(m_library, TreeView1);
    connect(m_library, &LibraryLoader::treeRead, this, [](int folders) { qCInfo(lcWindow).noquote() << "library read:" << folders << "folders"; });
    connect(m_library, &LibraryLoader::treeRead, TreeView1, &QWidget::unsetCursor);
    connect(m_library, &LibraryLoader::folderFound, this, &TFormMain::chooseVideoFolder);
    // The player and the library report their waits separately, and an empty path means that the
    // wait is over. Each keeps its own path, so that one ending its wait does not wipe out the
    // other's.
    connect(m_player, &Player::waitingFor, this, [this](const QString &path) {
        m_playerWaitsFor = path;
        showWaiting();
    });
    connect(m_library, &LibraryLoader::waitingFor, this, [this](const QString &path) {
        m_libraryWaitsFor = path;
        showWaiting();
    });
}

void TFormMain::showWaiting()
{
    // The player's wait goes first: while it waits for A and the library for B, the panel names A,
    // and once the player's path is empty it names B. With both empty the panel is hidden.
    const QString path = m_playerWaitsFor.isEmpty() ? m_libraryWaitsFor : m_playerWaitsFor;
    WaitPanel->setText(waitingText(path));
    WaitPanel->setVisible(!path.isEmpty());
    qCInfo(lcWindow).noquote() << "waiting:" << path;
}

void TFormMain::FormCreate(const QString &appPath)
{
    InitAppPath(appPath);
}

void TFormMain::InitAppPath(const QString &appPath)
{
    // An empty path stands for the folder that the program itself lies in.
    m_player->InitAppPath(appPath.isEmpty() ? QCoreApplication::applicationDirPath() : appPath);
}

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window restored from the task bar is shown again by the system; that is no new start.
    if (event->spontaneous())
        return;
    // Later showings by the program skip this fit but still run FormShow, which starts the player
    // and the tree afresh.
    if (!m_shownBefore)
        m_screenFit->fit();
    m_shownBefore = true;
    FormShow();
}

void TFormMain::FormShow()
{
    Image1->clearToBlack();
    m_player->setCoverSize(Image1->coverSize());
    m_player->ResetPlayer();
    // Emptied before the new reading begins, so that a second showing does not start with the rows
    // of the first.
    TreeView1->clear();
    // The tree fills in a level at a time as the library is read; a row on show can be
    // clicked while the rows below it are still on their way, and the pointer over the tree
    // says that more are to come.
    TreeView1->setCursor(Qt::BusyCursor);
    // When the reading is done, treeRead takes the busy pointer off the tree again.
    m_library->readTree(libraryFolder(state().AppPath));
}

void TFormMain::enableControls()
{
    for (QWidget *control : std::initializer_list<QWidget *>{bSet, bPlay, bPause, bpLeft, bpRight, bfirst, blast, bLeft, bRight, bMinus20, bPlus20})
        control->setEnabled(true);
}

void TFormMain::setPlayText(const QString &text)
{
    qCInfo(lcWindow).noquote() << text;
    LPlay->showText(text);
}

// Shared by bLeft, bpLeft and the keypad's Previous command.
void TFormMain::bLeftClick()
{
    m_player->previous();
}

void TFormMain::bRightClick()
{
    m_player->next();
}

void TFormMain::bMinus20Click()
{
    m_player->back20();
}

void TFormMain::bPlus20Click()
{
    m_player->forward20();
}

void TFormMain::bSetClick()
{
    m_player->setFirst();
}

void TFormMain::bfirstClick()
{
    m_player->first();
}

void TFormMain::blastClick()
{
    m_player->last();
}

void TFormMain::bPlayClick()
{
    m_player->play();
}

void TFormMain::bPauseClick()
{
    m_player->pause();
}

void TFormMain::TreeView1Click()
{
    const QList<QTreeWidgetItem *> selected = TreeView1->selectedItems();
    // A click can leave no row selected; then the video stays as it is.
    if (selected.isEmpty())
        return;
    m_player->openVideoWithFrameZero(treeItemFolder(state().AppPath, SelectedPath(selected.first())));
}

void TFormMain::Load1Click()
{
    // One dialog at a time, also while the folder to preselect is being looked for.
    if (m_loadAsked)
        return;
    m_loadAsked = true;
    m_player->lookInLibrary();
    // The answer comes later through folderFound. Whichever is first, that signal or the timer
    // started below, opens the dialog in chooseVideoFolder.
    m_library->findFolder(state().VideoPath);
    // A library on a file server that does not answer is not preselected: the dialog opens
    // all the same, as when there is no library.
    m_preselectPatience->start(WaitWatch::Patience);
}

void TFormMain::chooseVideoFolder(const QString &preselect)
{
    // The answer that comes after the dialog has opened without it has nothing to do.
    if (!m_loadAsked || m_dialogOpen)
        return;
    // When the folder was found in time, the timer must not fire any more for this request.
    m_preselectPatience->stop();
    m_dialogOpen = true;
    qCInfo(lcWindow).noquote() << "folder dialog:" << QDir::toNativeSeparators(preselect);
    const std::optional<QString> chosen = chooseFolder(preselect);
    // Both flags fall before the choice is acted on, so a cancelled dialog also leaves the menu
    // entry ready for use again.
    m_dialogOpen = false;
    m_loadAsked = false;
    if (!chosen) {
        // Load1Click had set the player to look in the library; a cancelled dialog sets it to look
        // in temp.
        m_player->lookInTemp();
        return;
    }
    m_player->OpenVideo(chosenVideoFolder(*chosen));
}

std::optional<QString> TFormMain::chooseFolder(const QString &preselect)
{
    return chooseFolderFor(this, preselect);
}

void TFormMain::FormKeyDown(PlayerCommand command)
{
    runCommand(command);
}

void TFormMain::runCommand(PlayerCommand command)
{
    // Commands go through the buttons' own slots, so a key and its button do the same, though a
    // key does not ask whether the button is enabled. With no default case, the compiler can warn
    // of a command left out.
    switch (command) {
    case PlayerCommand::Previous: bLeftClick(); break;
    case PlayerCommand::Next: bRightClick(); break;
    case PlayerCommand::SetFirst: bSetClick(); break;
    case PlayerCommand::Back20: bMinus20Click(); break;
    case PlayerCommand::Forward20: bPlus20Click(); break;
    case PlayerCommand::First: bfirstClick(); break;
    case PlayerCommand::Last: blastClick(); break;
    case PlayerCommand::Play: bPlayClick(); break;
    case PlayerCommand::Pause: bPauseClick(); break;
    }
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    // The order matters: a session end already agreed to closes the window without asking a second
    // time.
    if (m_sessionEnd->closingForAgreedSessionEnd() || FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TFormMain::FormCloseQuery()
{
    CloseConfirmation box(this);
    const bool allowed = box.allowsClose();
    qCInfo(lcWindow) << (allowed ? "close: allowed" : "close: kept open");
    return allowed;
}

void TFormMain::Exit1Click()
{
    // Goes through closeEvent, so leaving by the menu asks the question too.
    close();
}

void TFormMain::N1Click()
{
    QMessageBox::information(this, QLatin1String(ApplicationTitle), aboutText());
}

void TFormMain::showError(const QString &message)
{
    // Not exec(): during play every failing tick adds its own box on top of the open
    // ones, and waiting in nested event loops would pile them up on the stack.
    qCInfo(lcWindow).noquote() << "error box:" << errorBoxText(message);
    auto *box = new QMessageBox(QMessageBox::Critical, QLatin1String(ApplicationTitle), wrappableText(errorBoxText(message)), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ErrorBox"));
    // Nothing keeps a pointer to the box: it deletes itself when closed, or goes with the window
    // as its child.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // show() returns at once, so the modality alone keeps the user from working on in the window
    // behind the box.
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

#include "mainform.h"

#include "closeconfirmation.h"
#include "framenaming.h"
#include "framesteps.h"
#include "frameview.h"
#include "keypreview.h"
#include "librarytree.h"
#include "messagetexts.h"
#include "version.h"
#include "treeclickwatcher.h"
#include "videofolders.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSessionManager>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

namespace {
QString tempFolder(const QString &appPath)
{
    return appPath + QStringLiteral("temp") + QDir::separator();
}
}

TFormMain::TFormMain(const QString &appPath, QWidget *parent)
    : QMainWindow(parent)
{
    buildControls();
    connectControls();
    FormCreate(appPath);
    if (const QScreen *where = screen())
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size(), where->availableGeometry()));
}

TFormMain::~TFormMain() = default;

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
    connect(TimerPlay, &QTimer::timeout, this, &TFormMain::TimerPlayTimer);
    connect(Exit1, &QAction::triggered, this, &TFormMain::Exit1Click);
    connect(N1, &QAction::triggered, this, &TFormMain::N1Click);
    connect(Load1, &QAction::triggered, this, &TFormMain::Load1Click);
    connect(new TreeClickWatcher(TreeView1), &TreeClickWatcher::clicked, this, &TFormMain::TreeView1Click);
    connect(new KeyPreview(this), &KeyPreview::commandKeyPressed, this, &TFormMain::FormKeyDown);
    // Logging off or shutting down asks too; only No keeps the session from ending.
    connect(qApp, &QGuiApplication::commitDataRequest, this, [this](QSessionManager &manager) {
        if (!manager.allowsInteraction())
            return;
        m_closeConfirmed = FormCloseQuery();
        if (!m_closeConfirmed)
            manager.cancel();
        manager.release();
    });
}

void TFormMain::FormCreate(const QString &appPath)
{
    InitAppPath(appPath);
}

void TFormMain::InitAppPath(const QString &appPath)
{
    const QString folder = appPath.isEmpty() ? QCoreApplication::applicationDirPath() : appPath;
    m_state.AppPath = withSeparator(QDir::toNativeSeparators(folder));
}

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // A window restored from the task bar is shown again by the system; that is no new start.
    if (!event->spontaneous())
        FormShow();
}

void TFormMain::FormShow()
{
    Image1->clearToBlack();
    ResetPlayer();
    TreeView1->clear();
    Verzeichnisstruktur_Einlesen(TreeView1, libraryFolder(m_state.AppPath), nullptr);
}

void TFormMain::ResetPlayer()
{
    m_state.VideoPath = tempFolder(m_state.AppPath);
    m_state.PictureExt = QLatin1String(FrameExt);
    m_state.JumpFrames = DefaultJumpFrames;
}

void TFormMain::ShowCurrentFrame()
{
    ShowPanel->setText(showText(m_state));
    setPlayText(playText(m_state));
    loadFrame(FramePath(m_state, m_state.CurrentFrame));
}

void TFormMain::OpenVideo(const QString &folder)
{
    m_state.VideoPath = folder;
    m_state.PictureExt = QLatin1String(FrameExt);
    m_state.CurrentFrame = 0;
    m_state.RecordCount = recordCountFromFileNames(QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System));
    RecordPanel->setText(recordText(m_state));
    for (QWidget *control : std::initializer_list<QWidget *>{bSet, bPlay, bPause, bpLeft, bpRight, bfirst, blast, bLeft, bRight, bMinus20, bPlus20})
        control->setEnabled(true);
    loadFrame(FramePath(m_state, 0));
    setPlayText(QStringLiteral("Play: 1"));
}

void TFormMain::loadFrame(const QString &path)
{
    const FrameLoader::Result result = m_loader.load(path, Image1->coverSize(), Image1->backPicture());
    if (result.status == FrameLoader::Status::Loaded)
        Image1->showBackPicture();
    else if (result.status == FrameLoader::Status::Failed)
        showError(result.error);
}

void TFormMain::setPlayText(const QString &text)
{
    LPlay->setText(text);
    LPlay->adjustSize();
}

void TFormMain::moveTo(std::optional<qint32> frame)
{
    if (!frame)
        return;
    m_state.CurrentFrame = *frame;
    ShowCurrentFrame();
}

void TFormMain::bLeftClick()
{
    moveTo(FrameSteps::previous(m_state));
}

void TFormMain::bRightClick()
{
    moveTo(FrameSteps::next(m_state));
}

void TFormMain::bMinus20Click()
{
    moveTo(FrameSteps::back20(m_state));
}

void TFormMain::bPlus20Click()
{
    moveTo(FrameSteps::forward20(m_state));
}

void TFormMain::bSetClick()
{
    m_state.FirstFrame = m_state.CurrentFrame;
    setPlayText(playText(m_state));
}

void TFormMain::bfirstClick()
{
    moveTo(FrameSteps::first(m_state));
}

void TFormMain::blastClick()
{
    moveTo(FrameSteps::last(m_state));
}

void TFormMain::bPlayClick()
{
    // Starting a running timer again would shift its rhythm.
    if (!TimerPlay->isActive())
        TimerPlay->start();
}

void TFormMain::bPauseClick()
{
    TimerPlay->stop();
}

void TFormMain::TimerPlayTimer()
{
    const std::optional<qint32> frame = FrameSteps::playTick(m_state);
    if (!frame) {
        TimerPlay->stop();
        return;
    }
    moveTo(frame);
}

void TFormMain::TreeView1Click()
{
    const QList<QTreeWidgetItem *> selected = TreeView1->selectedItems();
    if (selected.isEmpty())
        return;
    if (const std::optional<QString> folder = treeVideoFolder(m_state.AppPath, selected.first()))
        OpenVideo(*folder);
}

void TFormMain::Load1Click()
{
    // Play ticks while the dialog is open look in the library folder.
    m_state.VideoPath = libraryFolder(m_state.AppPath);
    const std::optional<QString> chosen = chooseFolder(folderToPreselect(m_state.VideoPath));
    if (!chosen) {
        m_state.VideoPath = tempFolder(m_state.AppPath);
        return;
    }
    OpenVideo(chosenVideoFolder(*chosen));
}

std::optional<QString> TFormMain::chooseFolder(const QString &preselect)
{
    const QString chosen = QFileDialog::getExistingDirectory(this, QStringLiteral("Select Directory"), preselect, QFileDialog::ShowDirsOnly);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

void TFormMain::FormKeyDown(PlayerCommand command)
{
    runCommand(command);
}

void TFormMain::runCommand(PlayerCommand command)
{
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
    if (m_closeConfirmed || FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

bool TFormMain::FormCloseQuery()
{
    CloseConfirmation box(this);
    return box.allowsClose();
}

void TFormMain::Exit1Click()
{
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
    auto *box = new QMessageBox(QMessageBox::Critical, QLatin1String(ApplicationTitle), errorBoxText(message), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("ErrorBox"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    box->show();
}

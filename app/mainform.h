#pragma once

#include "frameloader.h"
#include "keytable.h"
#include "playerstate.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>

#include <optional>

class FrameView;
class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QStatusBar;
class QTimer;
class QToolButton;
class QTreeWidget;

// The main window: lays out the controls and turns each event into a player
// command, a library action or a box. The logic lives in player/ and library/.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    // appPath: the folder to work from; the executable's own folder when empty.
    explicit TFormMain(const QString &appPath = {}, QWidget *parent = nullptr);
    ~TFormMain() override;

    const PlayerState &state() const { return m_state; }

    // The window's event handlers.
    void FormCreate(const QString &appPath);
    void FormShow();
    bool FormCloseQuery();
    void FormKeyDown(PlayerCommand command);

    // The player's operations and commands.
    void InitAppPath(const QString &appPath);
    void ResetPlayer();
    void ShowCurrentFrame();
    void OpenVideo(const QString &folder);
    void bLeftClick();
    void bRightClick();
    void bMinus20Click();
    void bPlus20Click();
    void bSetClick();
    void bfirstClick();
    void blastClick();
    void bPlayClick();
    void bPauseClick();
    void TimerPlayTimer();
    void runCommand(PlayerCommand command);

    // The library's handlers.
    void TreeView1Click();
    void Load1Click();

    void Exit1Click();
    void N1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

    // The general error box of the application; it does not wait for the answer.
    virtual void showError(const QString &message);

    // The folder dialog: the chosen folder, or nothing when it was cancelled.
    virtual std::optional<QString> chooseFolder(const QString &preselect);

private:
    void buildControls();
    void buildMenu();
    void connectControls();
    void moveTo(std::optional<qint32> frame);
    void loadFrame(const QString &path);
    void setPlayText(const QString &text);

    PlayerState m_state;
    bool m_closeConfirmed = false; // asked already when the session ends
    FrameLoader m_loader;

    QStatusBar *StatusBar = nullptr;
    QLabel *RecordPanel = nullptr;
    QLabel *ShowPanel = nullptr;
    QFrame *Panel2 = nullptr;
    FrameView *Image1 = nullptr;
    QLabel *LPlay = nullptr;
    QGroupBox *GroupBox1 = nullptr;
    QTreeWidget *TreeView1 = nullptr;
    QGroupBox *GroupBox2 = nullptr;
    QToolButton *bLeft = nullptr;
    QToolButton *bRight = nullptr;
    QToolButton *bMinus20 = nullptr;
    QToolButton *bPlus20 = nullptr;
    QPushButton *bSet = nullptr;
    QGroupBox *GroupBox3 = nullptr;
    QToolButton *bpLeft = nullptr;
    QToolButton *bpRight = nullptr;
    QToolButton *bfirst = nullptr;
    QToolButton *blast = nullptr;
    QToolButton *bPlay = nullptr;
    QToolButton *bPause = nullptr;

    QMenuBar *MainMenu1 = nullptr;
    QMenu *Programm1 = nullptr;
    QAction *New1 = nullptr;
    QAction *Load1 = nullptr;
    QAction *Save1 = nullptr;
    QAction *Exit1 = nullptr;
    QMenu *Settings1 = nullptr;
    QMenu *About1 = nullptr;
    QAction *N1 = nullptr;

    QTimer *TimerPlay = nullptr;
    QList<QIcon> Small;
};

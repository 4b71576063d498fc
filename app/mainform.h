#pragma once

#include "playercommand.h"
#include "playerstate.h"

#include <QIcon>
#include <QList>
#include <QMainWindow>
#include <QSize>

#include <memory>
#include <optional>

class CounterLabel;
class FrameView;
class LibraryLoader;
class SharedPictures;
class Player;
class ScreenFit;
class SessionEndQuestion;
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

// The main window: lays out the controls, forwards each event to the player or the
// library, and turns what the player says into widget updates and boxes.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    // appPath: the folder to work from; the executable's own folder when empty.
    explicit TFormMain(const QString &appPath = {}, QWidget *parent = nullptr);
    ~TFormMain() override;

    Player *player() const { return m_player; }
    LibraryLoader *library() const { return m_library; }
    const PlayerState &state() const;

    // The window's event handlers.
    void FormCreate(const QString &appPath);
    void InitAppPath(const QString &appPath);
    void FormShow();
    bool FormCloseQuery();
    void FormKeyDown(PlayerCommand command);

    // The handlers of the step and play controls.
    void bLeftClick();
    void bRightClick();
    void bMinus20Click();
    void bPlus20Click();
    void bSetClick();
    void bfirstClick();
    void blastClick();
    void bPlayClick();
    void bPauseClick();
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
    // Panel2's size as laid out, between the menu and the status bar, when the window starts.
    static constexpr QSize PanelSize{1029, 661};

    void buildControls();
    // The client size as laid out, with Panel2 at PanelSize.
    QSize laidOutSize();
    // How much of PanelSize may go before the picture, the groups or the play label are cut.
    QSize spareOfPanel() const;
    void buildMenu();
    void connectControls();
    void connectPlayer();
    void enableControls();
    void setPlayText(const QString &text);
    // File > Load, once the worker has found out whether the folder to preselect is there.
    void chooseVideoFolder(const QString &preselect);
    // What the player and the library wait for; the player's is shown first.
    void showWaiting();

    // What the frames are prepared in so that the display puts them on screen as they are.
    std::shared_ptr<SharedPictures> m_pictures;
    Player *m_player = nullptr;
    LibraryLoader *m_library = nullptr;
    bool m_loadAsked = false;   // File > Load waits for its folder to be found
    bool m_dialogOpen = false;  // and its dialog is open
    QTimer *m_preselectPatience; // how long File > Load waits for its folder to be found
    QString m_playerWaitsFor;
    QString m_libraryWaitsFor;
    bool m_shownBefore = false;
    SessionEndQuestion *m_sessionEnd = nullptr;
    ScreenFit *m_screenFit = nullptr;

    QStatusBar *StatusBar = nullptr;
    QLabel *RecordPanel = nullptr;
    CounterLabel *ShowPanel = nullptr;
    QLabel *WaitPanel = nullptr;
    QFrame *Panel2 = nullptr;
    FrameView *Image1 = nullptr;
    CounterLabel *LPlay = nullptr;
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

    QList<QIcon> Small;
};

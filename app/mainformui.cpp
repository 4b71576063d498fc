// Builds the controls and the menu of the main window, as laid out at 96 dpi.

#include "mainform.h"

#include "accesskeys.h"
#include "counterlabel.h"
#include "frameview.h"
#include "layoutfonts.h"
#include "libraryview.h"
#include "messagetexts.h"
#include "screenfit.h"
#include "textpanel.h"
#include "treeglyphs.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// A size in pixels keeps the text in proportion to the geometries below, which are in pixels too;
// a size in points would change with the screen's logical dpi.
QFont pixelFont(const QString &family, int pixels, bool bold = false)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont windowFont()
{
    return pixelFont(windowFamily(), 13);
}

// Hands back the same pointer with its own type, so that a control is created, named and placed in
// one expression. The geometry counts from the parent's top left corner.
template<typename Widget>
Widget *place(Widget *widget, const char *name, QRect geometry)
{
    widget->setObjectName(QLatin1String(name));
    widget->setGeometry(geometry);
    return widget;
}

QGroupBox *groupBox(QWidget *parent, const char *name, const QString &title, QRect geometry)
{
    auto *box = place(new QGroupBox(title, parent), name, geometry);
    // Children inherit this bold 16 pixel font, so whatever goes into a group has to set its own,
    // as the tree, bSet and speedButton do.
    box->setFont(pixelFont(windowFamily(), 16, true));
    return box;
}

// Speed buttons show text, never take the keyboard focus and start disabled.
QToolButton *speedButton(QGroupBox *parent, const char *name, const QString &text, const QString &hint, QPoint at)
{
    auto *button = place(new QToolButton(parent), name, QRect(at, QSize(23, 22)));
    button->setText(text);
    button->setToolTip(hint);
    button->setFont(windowFont());
    button->setFocusPolicy(Qt::NoFocus);
    button->setEnabled(false);
    return button;
}

// The menu owns the action, so the returned pointer may be dropped, as buildMenu does for the
// entries of Settings1.
QAction *menuEntry(QMenu *menu, const char *name, const QString &caption, bool enabled = true)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(QLatin1String(name));
    action->setEnabled(enabled);
    return action;
}

} // namespace

void TFormMain::buildControls()
{
    setObjectName(QStringLiteral("FormMain"));
    preferLayoutFaces();
    setWindowTitle(windowTitleText());
    setFont(windowFont());

    StatusBar = new QStatusBar(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    StatusBar->setSizeGripEnabled(true);
    StatusBar->setFixedHeight(19);
    // The bar keeps 3 pixels above its panels and 2 below, which leaves 14 of the 19 for a line
    // of text 15 high in the layout's faces: the bottom of every descender was cut off. The
    // panels start 2 pixels higher instead (a margin below 0 counts only where the safe area,
    // which a desktop never has, is not asked for).
    StatusBar->setAttribute(Qt::WA_ContentsMarginsRespectsSafeArea, false);
    StatusBar->setContentsMargins(0, -2, 0, 0);
    RecordPanel = new QLabel(QStringLiteral("Record: 0"), StatusBar);
    RecordPanel->setObjectName(QStringLiteral("RecordPanel"));
    RecordPanel->setFixedWidth(100);
    auto *showHolder = new TextPanel(QStringLiteral("ShowPanel"), QStringLiteral("Show: 0"), StatusBar);
    // The holder goes into the bar, but the window keeps the label inside it. The holder's stretch
    // of 1 gives it the width that RecordPanel's fixed 100 pixels leave.
    ShowPanel = showHolder->label();
    StatusBar->addWidget(RecordPanel);
    StatusBar->addWidget(showHolder, 1);
    // Seen only while a file server keeps the program waiting.
    WaitPanel = new QLabel(StatusBar);
    WaitPanel->setObjectName(QStringLiteral("WaitPanel"));
    WaitPanel->hide();
    StatusBar->addPermanentWidget(WaitPanel);
    setStatusBar(StatusBar);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setCentralWidget(Panel2);

    Image1 = place(new FrameView(m_pictures, Panel2), "Image1", QRect(368, 8, 649, 531));

    LPlay = new CounterLabel(Panel2);
    LPlay->setObjectName(QStringLiteral("LPlay"));
    LPlay->setFont(pixelFont(playLabelFamily(), 27, true));
    LPlay->move(368, 552);
    LPlay->showText(QStringLiteral("Play: 0"));
    // The hint is taken once the font and the text are set, as both bear on it. The height also
    // counts in spareOfPanel, which reads the label's geometry.
    LPlay->setFixedHeight(LPlay->sizeHint().height());

    GroupBox1 = groupBox(Panel2, "GroupBox1", QStringLiteral(" 1. select Video  "), QRect(16, 8, 337, 425));
    TreeView1 = place(new QTreeWidget(GroupBox1), "TreeView1", QRect(8, 24, 321, 393));
    TreeView1->setFont(pixelFont(windowFamily(), 11));
    TreeView1->setFrameShape(QFrame::NoFrame);
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(19);
    QPalette treePalette = TreeView1->palette();
    // Item views fill their background with the Base role, so the tree takes the colour of a
    // button instead of that of an input field.
    treePalette.setColor(QPalette::Base, treePalette.color(QPalette::Button));
    TreeView1->setPalette(treePalette);

    GroupBox2 = groupBox(Panel2, "GroupBox2", QStringLiteral(" 2. set first frame "), QRect(16, 440, 161, 97));
    bLeft = speedButton(GroupBox2, "bLeft", QStringLiteral("<"), QStringLiteral("previous Frame"), {32, 27});
    bRight = speedButton(GroupBox2, "bRight", QStringLiteral(">"), QStringLiteral("next Frame"), {56, 27});
    bMinus20 = speedButton(GroupBox2, "bMinus20", QStringLiteral("<<"), QStringLiteral("20 sec back"), {88, 27});
    bPlus20 = speedButton(GroupBox2, "bPlus20", QStringLiteral(">>"), QStringLiteral("20 sec foreward"), {112, 27});
    bSet = place(new QPushButton(QStringLiteral("set"), GroupBox2), "bSet", QRect(40, 56, 75, 22));
    bSet->setFont(windowFont());
    bSet->setFocusPolicy(Qt::ClickFocus); // not reached by Tab
    bSet->setEnabled(false);

    GroupBox3 = groupBox(Panel2, "GroupBox3", QStringLiteral(" 3. play Video "), QRect(184, 440, 169, 97));
    bpLeft = speedButton(GroupBox3, "bpLeft", QStringLiteral("<"), QStringLiteral("previous Frame"), {32, 27});
    bpRight = speedButton(GroupBox3, "bpRight", QStringLiteral(">"), QStringLiteral("next Frame"), {56, 27});
    bfirst = speedButton(GroupBox3, "bfirst", QStringLiteral("<<"), QStringLiteral("first Frame"), {88, 27});
    blast = speedButton(GroupBox3, "blast", QStringLiteral(">>"), QStringLiteral("last Frame"), {112, 27});
    bPlay = speedButton(GroupBox3, "bPlay", QStringLiteral("|>"), QStringLiteral("Play"), {56, 56});
    bPause = speedButton(GroupBox3, "bPause", QStringLiteral("|| ||"), QStringLiteral("Pause"), {80, 56});

    Small = smallGlyphs();
    setUpLibraryView(TreeView1, Small);

    // Has to come before the resize, which asks MainMenu1 for its height. With a menu bar 22 high
    // the window starts 22 + 661 + 19 = 702 high.
    buildMenu();

    // Panel2 as laid out is 1029 x 661 between the menu and the status bar (see also
    // laidOutSize).
    resize(PanelSize.width(), MainMenu1->sizeHint().height() + PanelSize.height() + StatusBar->height());
    // The spare is worked out once, here, so the controls must have their places by now; the
    // laid-out size is a function, called again for each fit.
    m_screenFit = new ScreenFit(this, [this] { return laidOutSize(); }, spareOfPanel());
    TreeView1->setFocus();
}

QSize TFormMain::laidOutSize()
{
    // On Windows the menu bar gets the system's menu font only once the window is on its
    // screen, and with it a pixel more or less: the size is taken from the bar as it is now.
    layout()->activate();
    // Adds to the window what Panel2 lacks of PanelSize; the layout was activated first so that
    // Panel2's size is current. A window of 1029 x 700 whose panel got 1029 x 658 yields 1029 x
    // 703. A window the user has enlarged yields the same, since the panel grows along with it.
    return size() + (PanelSize - Panel2->size());
}

// The right and bottom edges of the controls taken together, plus the bevel, mark the smallest
// panel that shows them whole; the rest of PanelSize is spare. Image1 ends at 368 + 649 = 1017, so
// if nothing reaches further right, a bevel of 1 leaves 1029 - 1018 = 11 pixels of width.
QSize TFormMain::spareOfPanel() const
{
    QRect whole;
    for (const QWidget *control : std::initializer_list<const QWidget *>{Image1, LPlay, GroupBox1, GroupBox2, GroupBox3})
        whole |= control->geometry();
    const int bevel = Panel2->frameWidth();
    return PanelSize - QSize(whole.right() + 1 + bevel, whole.bottom() + 1 + bevel);
}

void TFormMain::buildMenu()
{
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    setMenuBar(MainMenu1);

    // The captions are picked by index below, so the list handed back has to keep the order of the
    // one passed in. Each menu gets a call of its own, as access keys need to differ only within
    // one menu.
    const QStringList menus = withAccessKeys({QStringLiteral("File"), QStringLiteral("Settings"), QStringLiteral("About")});

    Programm1 = MainMenu1->addMenu(menus[0]);
    Programm1->setObjectName(QStringLiteral("Programm1"));
    const QStringList file = withAccessKeys({QStringLiteral("New"), QStringLiteral("Load"), QStringLiteral("Save"), QStringLiteral("Exit")});
    New1 = menuEntry(Programm1, "New1", file[0], false);
    Load1 = menuEntry(Programm1, "Load1", file[1]);
    Save1 = menuEntry(Programm1, "Save1", file[2], false);
    Exit1 = menuEntry(Programm1, "Exit1", file[3]);

    Settings1 = MainMenu1->addMenu(menus[1]);
    Settings1->setObjectName(QStringLiteral("Settings1"));
    const QStringList settings = withAccessKeys({QStringLiteral("Camera select"), QStringLiteral("Video Filter"),
                                                 QStringLiteral("Video Settings"), QStringLiteral("advanced Video")});
    menuEntry(Settings1, "Camera1", settings[0]);
    menuEntry(Settings1, "VideoFilter1", settings[1]);
    menuEntry(Settings1, "VideoSettings1", settings[2]);
    menuEntry(Settings1, "showAdvanced1", settings[3]);
    // Switching off the menu's own action greys its title in the bar, so the menu cannot be opened
    // although its four entries are enabled.
    Settings1->menuAction()->setEnabled(false);

    About1 = MainMenu1->addMenu(menus[2]);
    About1->setObjectName(QStringLiteral("About1"));
    N1 = menuEntry(About1, "N1", withAccessKeys({QStringLiteral("?")}).front());
    About1->menuAction()->setEnabled(false);
}

/*
 * Drives the player's main window as a user would and checks its start state, layout, menus,
 * message boxes and behaviour on closing. A window is opened before and closed after every test
 * row, so no row sees what another changed. A modal box blocks the call that opens it, so an
 * AnswerNextBox has to be set up first; it copies what the box shows into a SeenBox and answers
 * it, and the test checks the copy once the call has returned. The last tests cover the functions
 * that prepare message texts and menu captions, which work on strings alone.
 */
#include "accesskeys.h"
#include "framemargins.h"
#include "frameview.h"
#include "mainform.h"
#include "messagetexts.h"
#include "modalanswer.h"
#include "player.h"
#include "sessionendquestion.h"
#include "shownwindow.h"
#include "testframes.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

using Answer = std::function<void(QMessageBox *)>;
// Lets a function be stored as a cell of a test data table, as closeConfirmation_data() does. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Answer)

namespace {

// What a message box showed before it was answered.
struct SeenBox
{
    // Stays false if no message box came up, so a test can tell a box that was never shown from
    // one with empty texts.
    bool seen = false;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    bool yesIsDefault = false;
};

// Notes what the next message box shows, then answers it; the checks come after it closed.
class AnswerNextBox : public AnswerNextModal
{
public:
    // Keeps a reference to seen, so the SeenBox must be declared before this object and outlive
    // it. The answer is copied and may be a temporary.
    AnswerNextBox(SeenBox &seen, Answer answer)
        : AnswerNextModal([&seen, answer](QWidget *widget) {
            auto *box = qobject_cast<QMessageBox *>(widget);
            // A modal widget of another kind is neither noted nor answered here; the test then
            // finds seen still false.
            if (!box)
                return;
            seen.seen = true;
            seen.title = box->windowTitle();
            seen.text = box->text();
            seen.icon = box->icon();
            // Without the first test, a box with neither a default button nor a Yes button would
            // compare null with null and count as having Yes for its default.
            seen.yesIsDefault = box->defaultButton() && box->defaultButton() == box->button(QMessageBox::Yes);
            // Comes last because answering closes the box, and its texts are to be read before
            // that.
            answer(box);
        })
    {
    }
};

// Expects a box that has a No button; button() returns null for one that is missing.
void clickNo(QMessageBox *box)
{
    box->button(QMessageBox::No)->click();
}

}

// Qt Test calls init() and cleanup() around each test and around each row of a data table. The
// tests on plain strings therefore get a window as well, though they do not use it.
class tst_MainWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startState();
    void layout_data();
    void layout();
    void speedButtons_data();
    void speedButtons();
    void menu_data();
    void menu();
    void controlsStayInPlaceWhenMaximised();
    void closeConfirmation_data();
    void closeConfirmation();
    void exitAsksToo();
    void playGoesOnWhileTheConfirmationIsOpen();
    void logOff_data();
    void logOff();
    void restoredFromTheTaskBarIsNoNewStart();
    void aboutBox();
    void wrappableText_data();
    void wrappableText();
    void errorBoxText_data();
    void errorBoxText();
    void accessKeys_data();
    void accessKeys();

private:
    ShownWindow m_window;
    // Looks a widget up by its object name at any depth. It returns null if the name or the type
    // does not match, and callers use the result unchecked, so renaming a widget crashes the tests
    // that ask for it.
    template<typename T> T *child(const char *name) { return m_window->findChild<T *>(QLatin1String(name)); }
};

void tst_MainWindow::init()
{
    // If the window cannot be opened, the failure here keeps the test itself from running on a
    // window that is not there.
    QVERIFY(m_window.open());
}

void tst_MainWindow::cleanup()
{
    m_window.close();
}

void tst_MainWindow::startState()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tavrel - Videoplayer Demo"));
    QCOMPARE(child<QLabel>("LPlay")->text(), QStringLiteral("Play: 0"));
    QCOMPARE(child<QLabel>("RecordPanel")->text(), QStringLiteral("Record: 0"));
    QCOMPARE(child<QLabel>("ShowPanel")->text(), QStringLiteral("Show: 0"));

    const QImage display = child<FrameView>("Image1")->picture();
    QCOMPARE(display.size(), QSize(649, 531));
    // Two opposite corners and a point in the middle. Coordinates count from zero, so the last
    // pixel of a picture of 649 by 531 is (648, 530).
    for (QPoint at : {QPoint(0, 0), QPoint(648, 530), QPoint(324, 265)})
        QCOMPARE(display.pixelColor(at), QColor(Qt::black));

    const PlayerState &state = m_window->state();
    // Both paths end with a separator, so names can be appended directly: temp and a separator
    // give the first VideoPath.
    QCOMPARE(state.AppPath, QDir::toNativeSeparators(m_window.folder()) + QDir::separator());
    QCOMPARE(state.VideoPath, state.AppPath + "temp" + QDir::separator());
    QCOMPARE(state.PictureExt, QStringLiteral(".jpg"));
    QCOMPARE(state.CurrentFrame, 0);
    QCOMPARE(state.FirstFrame, 0);
    QCOMPARE(state.JumpFrames, 499);

    QVERIFY(!child<QPushButton>("bSet")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), child<QTreeWidget>("TreeView1"));

    // The frame centred on the screen, title bar and all, as the user sees it.
    const QRect screen = m_window->screen()->availableGeometry();
    // geometry() leaves out the title bar and borders, so they are added before the centres are
    // compared. One pixel of difference is allowed because halving an odd or an even length rounds
    // differently.
    const QRect frame = m_window->geometry().marginsAdded(shownFrameMargins(m_window.get()));
    QVERIFY(qAbs(frame.center().x() - screen.center().x()) <= 1);
    QVERIFY(qAbs(frame.center().y() - screen.center().y()) <= 1);
}

// Positions are relative to the parent widget, which is why TreeView1 and bSet have small
// coordinates. Spaces at the ends of the titles are part of the expected text.
void tst_MainWindow::layout_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("text");
    QTest::newRow("Panel2") << "Panel2" << QRect(0, 0, 1029, 661) << QString();
    QTest::newRow("Image1") << "Image1" << QRect(368, 8, 649, 531) << QString();
    QTest::newRow("GroupBox1") << "GroupBox1" << QRect(16, 8, 337, 425) << " 1. select Video  ";
    QTest::newRow("TreeView1") << "TreeView1" << QRect(8, 24, 321, 393) << QString();
    QTest::newRow("GroupBox2") << "GroupBox2" << QRect(16, 440, 161, 97) << " 2. set first frame ";
    QTest::newRow("bSet") << "bSet" << QRect(40, 56, 75, 22) << "set";
    QTest::newRow("GroupBox3") << "GroupBox3" << QRect(184, 440, 169, 97) << " 3. play Video ";
}

void tst_MainWindow::layout()
{
    QFETCH(QString, name);
    QFETCH(QRect, geometry);
    QFETCH(QString, text);
    auto *widget = m_window->findChild<QWidget *>(name);
    QVERIFY(widget);
    // For the panel only the size counts; the position in its row is not compared. The other
    // widgets have to match in place and size.
    if (name == "Panel2")
        QCOMPARE(widget->size(), geometry.size());
    else
        QCOMPARE(widget->geometry(), geometry);
    // The casts pick the checks by the widget's real type. For a widget that is neither a group
    // box nor a push button, the text column stays unused.
    if (auto *box = qobject_cast<QGroupBox *>(widget)) {
        QCOMPARE(box->title(), text);
        // The size has to be set in pixels: pixelSize() returns -1 for a font set in points, and
        // the fixed geometry above would not fit text that grows with the screen's resolution.
        QCOMPARE(box->font().pixelSize(), 16);
        QVERIFY(box->font().bold());
    }
    if (auto *button = qobject_cast<QPushButton *>(widget)) {
        QCOMPARE(button->text(), text);
        QCOMPARE(button->focusPolicy(), Qt::ClickFocus);
    }
}

void tst_MainWindow::speedButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("hint");
    // The buttons are 23 wide and sit in pairs 24 apart, so one from 32 to 54 leaves a single free
    // pixel before its neighbour at 56. A wider button would overlap the next one.
    QTest::newRow("bLeft") << "bLeft" << "GroupBox2" << QPoint(32, 27) << "<" << "previous Frame";
    QTest::newRow("bRight") << "bRight" << "GroupBox2" << QPoint(56, 27) << ">" << "next Frame";
    QTest::newRow("bMinus20") << "bMinus20" << "GroupBox2" << QPoint(88, 27) << "<<" << "20 sec back";
    QTest::newRow("bPlus20") << "bPlus20" << "GroupBox2" << QPoint(112, 27) << ">>" << "20 sec foreward";
    QTest::newRow("bpLeft") << "bpLeft" << "GroupBox3" << QPoint(32, 27) << "<" << "previous Frame";
    QTest::newRow("bpRight") << "bpRight" << "GroupBox3" << QPoint(56, 27) << ">" << "next Frame";
    QTest::newRow("bfirst") << "bfirst" << "GroupBox3" << QPoint(88, 27) << "<<" << "first Frame";
    QTest::newRow("blast") << "blast" << "GroupBox3" << QPoint(112, 27) << ">>" << "last Frame";
    QTest::newRow("bPlay") << "bPlay" << "GroupBox3" << QPoint(56, 56) << "|>" << "Play";
    QTest::newRow("bPause") << "bPause" << "GroupBox3" << QPoint(80, 56) << "|| ||" << "Pause";
}

void tst_MainWindow::speedButtons()
{
    QFETCH(QString, name);
    QFETCH(QPoint, position);
    auto *button = m_window->findChild<QToolButton *>(name);
    QVERIFY(button);
    // QTEST fetches the expected value from the named column itself, so parent, text and hint need
    // no QFETCH of their own.
    QTEST(button->parentWidget()->objectName(), "parent");
    QCOMPARE(button->geometry(), QRect(position, QSize(23, 22)));
    QTEST(button->text(), "text");
    QTEST(button->toolTip(), "hint");
    // The window has just been opened and no video is loaded, so none of these buttons may be
    // pressed yet.
    QVERIFY(!button->isEnabled());
    // A click on such a button must not take the keyboard focus away from the widget that has it.
    QCOMPARE(button->focusPolicy(), Qt::NoFocus);
}

// The column usable says whether a user can reach the entry in a fresh window, which takes an
// enabled entry in an enabled menu. The captions carry the marks for the access keys.
void tst_MainWindow::menu_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("usable");
    QTest::newRow("New") << "New1" << "&New" << false;
    QTest::newRow("Load") << "Load1" << "&Load" << true;
    QTest::newRow("Save") << "Save1" << "&Save" << false;
    QTest::newRow("Exit") << "Exit1" << "&Exit" << true;
    QTest::newRow("Camera select, in a disabled menu") << "Camera1" << "&Camera select" << false;
    QTest::newRow("Video Filter") << "VideoFilter1" << "&Video Filter" << false;
    // V already belongs to Video Filter, so the mark moves on to the i. Putting another entry
    // ahead of these two could shift the letters.
    QTest::newRow("Video Settings takes the next free letter") << "VideoSettings1" << "V&ideo Settings" << false;
    QTest::newRow("advanced Video") << "showAdvanced1" << "&advanced Video" << false;
    QTest::newRow("? has no letter") << "N1" << "?" << false;
}

void tst_MainWindow::menu()
{
    QFETCH(QString, name);
    QFETCH(bool, usable);
    auto *action = m_window->findChild<QAction *>(name);
    QVERIFY(action);
    QTEST(action->text(), "caption");
    auto *menu = qobject_cast<QMenu *>(action->parent());
    QVERIFY(menu);
    // An entry can be enabled itself and still be out of reach because its menu is disabled, so
    // both are asked.
    QCOMPARE(action->isEnabled() && menu->menuAction()->isEnabled(), usable);
    QVERIFY(action->shortcut().isEmpty());
}

void tst_MainWindow::controlsStayInPlaceWhenMaximised()
{
    m_window->resize(1600, 1000);
    // The new size reaches the panel through events, so the test waits for it. The checks after
    // this line rely on the layout having settled.
    QTRY_COMPARE(m_window->findChild<QWidget *>("Panel2")->width(), 1600);
    QCOMPARE(m_window->findChild<QWidget *>("Image1")->geometry(), QRect(368, 8, 649, 531));
    QCOMPARE(m_window->findChild<QWidget *>("GroupBox3")->geometry(), QRect(184, 440, 169, 97));
    QCOMPARE(m_window->statusBar()->width(), 1600);
    // The controls keep their places, but the status bar has to follow the window: its full width,
    // and its last row of pixels on the window's last row.
    QCOMPARE(m_window->statusBar()->geometry().bottom(), m_window->rect().bottom());
}

void tst_MainWindow::closeConfirmation_data()
{
    QTest::addColumn<Answer>("answer");
    QTest::addColumn<bool>("closes");
    // The lambdas are wrapped in Answer because a cell must have exactly the type its column was
    // declared with.
    QTest::newRow("Yes") << Answer([](QMessageBox *box) { box->button(QMessageBox::Yes)->click(); }) << true;
    QTest::newRow("No") << Answer([](QMessageBox *box) { box->button(QMessageBox::No)->click(); }) << false;
    QTest::newRow("Enter takes the default Yes") << Answer([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Return); }) << true;
    QTest::newRow("Escape answers No") << Answer([](QMessageBox *box) { QTest::keyClick(box, Qt::Key_Escape); }) << false;
    // Escape and closing the box differ on purpose here: Escape counts as No and keeps the window,
    // while closing the box lets the window close as Yes does.
    QTest::newRow("the box's close button lets it close") << Answer([](QMessageBox *box) { box->close(); }) << true;
}

void tst_MainWindow::closeConfirmation()
{
    QFETCH(Answer, answer);
    QFETCH(bool, closes);
    SeenBox seen;
    // Has to exist before close() is called, since that call does not return until the question
    // has been answered.
    const AnswerNextBox seenAnswer(seen, answer);
    QCOMPARE(m_window->close(), closes);
    QVERIFY(seen.seen);
    QCOMPARE(seen.text, QStringLiteral("Do you realy want to close the Videoplayer Demo?"));
    QCOMPARE(seen.icon, QMessageBox::Question);
    QVERIFY(seen.yesIsDefault);
    // The window's state must agree with what close() returned: gone after a yes, still shown
    // after a no.
    QCOMPARE(m_window->isVisible(), !closes);
}

void tst_MainWindow::exitAsksToo()
{
    SeenBox seen;
    const AnswerNextBox seenAnswer(seen, clickNo);
    // The menu entry must lead to the same kind of question as closing the window. No is the
    // answer, so the window has to survive.
    m_window->findChild<QAction *>("Exit1")->trigger();
    QVERIFY(seen.seen);
    QVERIFY(m_window->isVisible());
}

void tst_MainWindow::playGoesOnWhileTheConfirmationIsOpen()
{
    m_window.press(Qt::Key_0);
    QVERIFY(m_window->player()->isPlaying());
    // Set from inside close(), while the box is open. If the second frame is not reached in time,
    // the wait returns false, No is clicked all the same, and the test fails below instead of
    // hanging.
    bool ticked = false;
    SeenBox seen;
    const AnswerNextBox seenAnswer(seen, [&](QMessageBox *box) {
        // Ticks keep coming while the question waits.
        ticked = QTest::qWaitFor([&] { return m_window->state().CurrentFrame >= 2; });
        clickNo(box);
    });
    QVERIFY(!m_window->close());
    QVERIFY(seen.seen);
    QVERIFY(ticked);
    // Neither the question nor the answer No may stop the playback.
    QVERIFY(m_window->player()->isPlaying());
}

// The column yes is the answer given at log-off, and sessionQuits tells whether the quit really
// follows. A No followed by a quit has no row, because that answer already keeps the session from
// ending.
void tst_MainWindow::logOff_data()
{
    QTest::addColumn<bool>("yes");
    QTest::addColumn<bool>("sessionQuits"); // false: another program cancels the log-off
    QTest::newRow("No keeps the session from ending") << false << false;
    QTest::newRow("Yes, then the session's quit closes without asking again") << true << true;
    QTest::newRow("Yes, log-off cancelled elsewhere: the next close asks again") << true << false;
}

void tst_MainWindow::logOff()
{
    QFETCH(bool, yes);
    QFETCH(bool, sessionQuits);
    auto *sessionEnd = m_window->findChild<SessionEndQuestion *>();
    QVERIFY(sessionEnd);
    SeenBox atLogOff;
    const AnswerNextBox atLogOffAnswer(atLogOff, [yes](QMessageBox *box) { box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click(); });
    // Asks the question as the end of a session would and returns whether the session may go on
    // ending. Even after a Yes the window stays open, for this is only consent and other programs
    // can still refuse.
    const bool mayEnd = sessionEnd->sessionEnding();
    QVERIFY(atLogOff.seen);
    QCOMPARE(atLogOff.text, QStringLiteral("Do you realy want to close the Videoplayer Demo?"));
    QCOMPARE(mayEnd, yes);
    QVERIFY(m_window->isVisible());

    SeenBox later;
    // If the question came up a second time, it would be answered with No and the window would
    // stay open. So a superfluous question makes the quit branch fail on visibility as well as on
    // later.seen.
    const AnswerNextBox laterAnswer(later, clickNo);
    if (sessionQuits) {
        // What the session manager does once every program agreed: the application quits.
        QEvent quit(QEvent::Quit);
        QCoreApplication::sendEvent(qApp, &quit);
        // A quit outside QApplication::exec() leaves every later event loop quitting at
        // once; a run of exec() of its own clears that for the tests after this one.
        QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(); });
        QCoreApplication::exec();
        QVERIFY(!m_window->isVisible());
    } else {
        // The earlier Yes was meant for the log-off that never happened. It must not count for an
        // ordinary close, which asks anew and here gets a No.
        QVERIFY(!m_window->close());
        QVERIFY(m_window->isVisible());
    }
    // A second question is expected exactly when no quit followed: in the first and third rows,
    // not in the second.
    QCOMPARE(later.seen, !sessionQuits);
}

void tst_MainWindow::restoredFromTheTaskBarIsNoNewStart()
{
    const QString clip = m_window.filePath("clip");
    QVERIFY(TestFrames::writeFrames(clip, 0, 1));
    // Made after the window has opened, so the tree does not know it. If restoring the window read
    // the library again, 2006 would turn up as an item and the last check would find 1 instead of
    // 0.
    QVERIFY(QDir().mkpath(m_window.filePath("save/2006")));
    const QString folder = QDir::toNativeSeparators(clip) + QDir::separator();
    m_window->player()->OpenVideo(folder);
    // The display is checked only after the opened video has settled; otherwise the comparison
    // after restoring would have no sure starting point.
    QVERIFY(m_window.settle());
    QVERIFY(TestFrames::shows(m_window.display(), 0));

    m_window->showMinimized();
    // Minimising and restoring go through the window system and take effect later, so both states
    // are waited for.
    QTRY_VERIFY(m_window->isMinimized());
    m_window->showNormal();
    QTRY_VERIFY(!m_window->isMinimized());
    QVERIFY(m_window->isVisible());
    // Neither the player nor the display nor the tree started over.
    QCOMPARE(m_window->state().VideoPath, folder);
    QVERIFY(TestFrames::shows(m_window.display(), 0));
    QCOMPARE(child<QTreeWidget>("TreeView1")->topLevelItemCount(), 0);
}

void tst_MainWindow::aboutBox()
{
    SeenBox seen;
    const AnswerNextBox seenAnswer(seen, [](QMessageBox *box) { box->accept(); });
    // Called directly because the menu entry cannot be used in a fresh window, as the last row of
    // menu_data() states.
    m_window->N1Click();
    QVERIFY(seen.seen);
    QCOMPARE(seen.title, QStringLiteral("Tavrel"));
    QCOMPARE(seen.icon, QMessageBox::Information);
    const QStringList lines = seen.text.split('\n');
    QCOMPARE(lines.size(), 5);
    QCOMPARE(lines[0], QStringLiteral("Tavrel - Version 2006"));
    QCOMPARE(lines[1], QString(34, '-'));
    QCOMPARE(lines[2], QString());

    // The owner's notice: the copyright as the licence file states it, and the licence named.
    QFile licence(QStringLiteral(TAVREL_LICENSE));
    // TAVREL_LICENSE is a macro that must hold the path of the licence file as a string literal.
    // Text mode turns Windows line ends into plain ones, so whole lines can be compared.
    QVERIFY(licence.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList licenceLines = QString::fromUtf8(licence.readAll()).split('\n');
    QCOMPARE(licenceLines.value(0), QStringLiteral("MIT License"));
    QVERIFY2(licenceLines.contains(lines[3]), qPrintable(lines[3]));
    QVERIFY2(lines[4].contains(QStringLiteral("MIT License")) && lines[4].contains(QStringLiteral("LICENSE")), qPrintable(lines[4]));
}

void tst_MainWindow::wrappableText_data()
{
    // The zero width space shows nothing but permits a line break, so a message box can wrap a
    // long name at that point.
    const QString hint(QChar(0x200b));
    // Expected text for a run that is too long: a hint after each character, the last one
    // included. It goes by UTF-16 units, so it suits plain letters only; accents and emoji get
    // their own loops below.
    const auto everywhere = [&hint](const QString &run) {
        QString result;
        for (const QChar c : run)
            result += QString(c) + hint;
        return result;
    };
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString longest(MaxUnbrokenRun, 'n');
    const QString tooLong(MaxUnbrokenRun + 1, 'n');
    QTest::newRow("a path of short names stays as it is")
        << "/home/user/save/2006/run3/picture5.jpg: Not a JPEG file: starts with 0x54 0x68."
        << "/home/user/save/2006/run3/picture5.jpg: Not a JPEG file: starts with 0x54 0x68.";
    QTest::newRow("a run that still fits") << "/save/" + longest + "/picture5.jpg" << "/save/" + longest + "/picture5.jpg";
    // Only the run that is too long gets hints. The slashes end it on both sides, so save and
    // picture5.jpg stay untouched.
    QTest::newRow("a run one longer") << "/save/" + tooLong + "/picture5.jpg" << "/save/" + everywhere(tooLong) + "/picture5.jpg";
    QTest::newRow("backslashes and spaces end runs too") << "C:\\" + tooLong + " x" << "C:\\" + everywhere(tooLong) + " x";
    // A letter with its accent and an emoji are one character each: no break inside them.
    const QString accented = QString("e\u0301").repeated(MaxUnbrokenRun);
    QString accentedHinted;
    for (int i = 0; i < MaxUnbrokenRun; ++i)
        accentedHinted += QString("e\u0301") + hint;
    // There are just MaxUnbrokenRun visible letters, but each takes two code units, and the row
    // still expects hints. The length of a run is thus counted in code units, while the hints go
    // between whole characters.
    QTest::newRow("accents stay on their letters") << accented << accentedHinted;
    // Lies beyond 16 bits and takes two code units; a hint between them would leave two broken
    // halves. Twenty of them make a run of 40 units, so the row holds only while MaxUnbrokenRun is
    // below 40.
    const QString clapper = QStringLiteral("\U0001F3AC");
    QString clappers, clappersHinted;
    for (int i = 0; i < 20; ++i) {
        clappers += clapper;
        clappersHinted += clapper + hint;
    }
    QTest::newRow("emoji stay whole") << clappers << clappersHinted;
}

void tst_MainWindow::wrappableText()
{
    QFETCH(QString, text);
    // The leading colons are needed: inside the class the plain name means this test slot, which
    // hides the function under test.
    QTEST(::wrappableText(text), "shown");
}

// A full stop is added unless the message already ends with a full stop, a closing parenthesis or
// a hyphen. Other endings get one, even a slash, and an empty message becomes a lone full stop.
void tst_MainWindow::errorBoxText_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("a full stop is added") << "Not a JPEG file: starts with 0x74 0x68" << "Not a JPEG file: starts with 0x74 0x68.";
    QTest::newRow("none after a full stop") << "Bad data." << "Bad data.";
    QTest::newRow("none after a closing parenthesis") << "Bogus marker (0x01)" << "Bogus marker (0x01)";
    QTest::newRow("none after a hyphen") << "frame -" << "frame -";
    QTest::newRow("one after a slash") << "in /tmp/" << "in /tmp/.";
    QTest::newRow("one after a letter") << "Premature end of JPEG file" << "Premature end of JPEG file.";
    QTest::newRow("empty message") << "" << ".";
}

void tst_MainWindow::errorBoxText()
{
    QFETCH(QString, message);
    QTEST(::errorBoxText(message), "shown");
}

// Captions are handled in order, and each marks its first letter or digit that no earlier caption
// has taken. The order of the list therefore decides who gets a contested letter.
void tst_MainWindow::accessKeys_data()
{
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("marked");
    QTest::newRow("first free character") << QStringList{"Video Filter", "Video Settings"} << QStringList{"&Video Filter", "V&ideo Settings"};
    // The small a of advanced also uses up the capital A, so Adobe falls back to its d.
    QTest::newRow("case does not matter") << QStringList{"advanced", "Adobe"} << QStringList{"&advanced", "A&dobe"};
    QTest::newRow("digits count, signs do not") << QStringList{"?", "1. go"} << QStringList{"?", "&1. go"};
    // A single ampersand would be read as a mark, so one that belongs to the text is doubled: A&B
    // becomes &A&&B. AB then finds A taken and marks its B.
    QTest::newRow("ampersands are kept as text") << QStringList{"A&B", "AB"} << QStringList{"&A&&B", "A&B"};
    // The first two captions use up a and b, so the third stays without a mark instead of sharing
    // a letter.
    QTest::newRow("nothing left") << QStringList{"ab", "ba", "ab"} << QStringList{"&ab", "&ba", "ab"};
}

void tst_MainWindow::accessKeys()
{
    QFETCH(QStringList, captions);
    QTEST(withAccessKeys(captions), "marked");
}

// The window and its boxes need a widgets application, which the main() made here provides. It
// serves all tests in turn, which is why logOff() must not leave it in a quitting state.
QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"

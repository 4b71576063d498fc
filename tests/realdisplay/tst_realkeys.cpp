#include "keyrecorder.h"
#include "mainform.h"
#include "sessiontools.h"
#include "shownwindow.h"
#include "testlibrary.h"

#include <QDir>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <optional>

// The keypad and the window title on a real display server, xcb or Wayland, with
// key events that go through the X server (XTest, sent by xdotool) and, for
// Wayland, through the compositor. Run by the "session" script beside this file.
class tst_RealKeys : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void keypad_data();
    void keypad();
    void typingInTheTree();
    void titleWithoutSuffix();

private:
    std::optional<RecordedKey> press(int keycode, const char *name);
    bool setNumLock(bool on);
    QTreeWidget *tree() const { return m_window->findChild<QTreeWidget *>(QStringLiteral("TreeView1")); }
    QTimer *timer() const { return m_window->findChild<QTimer *>(QStringLiteral("TimerPlay")); }

    ShownWindow m_window;
    KeyRecorder *m_sent = nullptr;
    KeyRecorder *m_reached = nullptr;
    QString m_numLock = QStringLiteral("?");
};

namespace {

// Keycodes of the evdev keymap that Xvfb and weston use: keys by where they are.
constexpr int NumLock = 77;
constexpr int Keypad7 = 79;
constexpr int Keypad4 = 83;
constexpr int Keypad6 = 85;
constexpr int Keypad0 = 90;
constexpr int KeypadDecimal = 91;
constexpr int DigitRow6 = 15;
constexpr int ArrowDown = 116;
constexpr int ArrowLeft = 113;
constexpr int KeypadMinus = 82;
constexpr int KeypadPlus = 86;
constexpr int KeypadAsterisk = 63;
// "2021-c01" on the main rows, and the keys that give "+" and "*" there with Shift.
const QStringList Typed2021c01{"11", "19", "11", "10", "20", "54", "19", "10"};
constexpr int MainEquals = 21;
constexpr int Main8 = 17;

constexpr int KeyTimeout = 5000;

// Keypad 7 has no command: it tells which Num Lock state the program sees.
bool isProbe(const RecordedKey &key)
{
    return key.key == Qt::Key_NumLock || key.keysym == 0xffb7 || key.keysym == 0xff95;
}

// The program itself in a process of its own, with what the display server knows of its windows.
class RunningProgram
{
public:
    explicit RunningProgram(bool wayland)
        : m_wayland(wayland)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Wayland has no way to ask for another client's title: the client's protocol log shows it.
        if (wayland)
            environment.insert(QStringLiteral("WAYLAND_DEBUG"), QStringLiteral("client"));
        m_process.setProcessEnvironment(environment);
        m_process.start(QStringLiteral(TAVREL_PROGRAM), QStringList());
    }

    // The titles of its windows, each once, in order.
    QStringList titles()
    {
        QStringList found;
        if (m_wayland) {
            static const QRegularExpression setTitle(QStringLiteral(R"re(xdg_toplevel@\d+\.set_title\("(.*)"\))re"));
            for (auto match = setTitle.globalMatch(log()); match.hasNext();)
                found.append(match.next().captured(1));
        } else {
            for (const QString &window : visibleWindows()) {
                QString name;
                if (runTool({"getwindowname", window}, &name))
                    found.append(name.trimmed());
            }
        }
        found.removeDuplicates(); // Qt sets a Wayland title again when the window is shown
        found.sort();
        return found;
    }

    // Waits until the keys typed next go to the program's main window.
    bool takeKeyboard()
    {
        if (m_wayland)
            return QTest::qWaitFor([&] { return keyboardOn(QStringLiteral("Tavrel - Videoplayer Demo")); }, 10000);
        // Without a window manager, X gives the keys to the window that asks for them.
        const QStringList windows = visibleWindows();
        return windows.size() == 1 && runTool({"windowfocus", "--sync", windows.front()});
    }

    // Whether the keys typed now go to the program's window of this title. A window's
    // title is set before it is shown, and the keyboard comes to it later still: the
    // compositor, or on X the window itself, hands it over once the window is mapped.
    bool keyboardOn(const QString &title)
    {
        if (!m_wayland) {
            QString focused;
            return runTool({"getwindowfocus", "getwindowname"}, &focused) && focused.trimmed() == title;
        }
        // Through the protocol log, in order: which surface each toplevel is, the titles
        // they get, and where the keyboard enters and leaves. Ids are reused once freed.
        static const QRegularExpression line(QStringLiteral(
            R"re(get_xdg_surface\(new id xdg_surface@(\d+), wl_surface@(\d+)\))re"
            R"re(|xdg_surface@(\d+)\.get_toplevel\(new id xdg_toplevel@(\d+)\))re"
            R"re(|xdg_toplevel@(\d+)\.set_title\("(.*)"\))re"
            R"re(|wl_keyboard@\d+\.(enter|leave)\(\d+, wl_surface@(\d+))re"));
        QHash<QString, QString> surfaceOfXdg, surfaceOfToplevel, titleOfSurface;
        QString focused;
        for (auto match = line.globalMatch(log()); match.hasNext();) {
            const QRegularExpressionMatch m = match.next();
            if (m.hasCaptured(1))
                surfaceOfXdg[m.captured(1)] = m.captured(2);
            else if (m.hasCaptured(3))
                surfaceOfToplevel[m.captured(4)] = surfaceOfXdg.value(m.captured(3));
            else if (m.hasCaptured(5))
                titleOfSurface[surfaceOfToplevel.value(m.captured(5))] = m.captured(6);
            else
                focused = m.captured(7) == QLatin1String("enter") ? m.captured(8) : QString();
        }
        return !focused.isEmpty() && titleOfSurface.value(focused) == title;
    }

    // Whether a menu has popped up: keys typed before that would go to the window.
    bool menuOpen()
    {
        if (m_wayland) {
            static const QRegularExpression popupShown(QStringLiteral(R"re(\] xdg_popup@\d+\.configure\()re"));
            return popupShown.match(log()).hasMatch();
        }
        return visibleWindows().size() > 1;
    }

    bool finishes()
    {
        if (m_process.waitForFinished(10000) && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0)
            return true;
        qWarning().noquote() << QStringLiteral("the program: state %1, exit status %2, exit code %3")
                                    .arg(m_process.state()).arg(m_process.exitStatus()).arg(m_process.exitCode());
        return false;
    }

private:
    QString log()
    {
        m_log += m_process.readAllStandardError();
        return QString::fromUtf8(m_log);
    }

    QStringList visibleWindows() const
    {
        QString windows;
        runTool({"search", "--onlyvisible", "--pid", QString::number(m_process.processId())}, &windows);
        return windows.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    bool m_wayland;
    QProcess m_process;
    QByteArray m_log;
};

}

void tst_RealKeys::initTestCase()
{
    QVERIFY2(onSessionServer(), "Run through the session script");
    QVERIFY2(runTool({QStringLiteral("version")}), "xdotool is missing");

    for (const char *folder : {"save/a", "save/b", "save/c"})
        QVERIFY(QDir().mkpath(m_window.filePath(QLatin1String(folder))));
    QVERIFY(m_window.open());
    // On Wayland the compositor decides: the kiosk shell activates the newest window.
    m_window->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), tree());
    tree()->setCurrentItem(tree()->topLevelItem(1));

    m_sent = new KeyRecorder(tree(), KeyRecorder::Stage::Sent);
    m_sent->setSwallow(isProbe);
    m_reached = new KeyRecorder(tree(), KeyRecorder::Stage::Reached);
}

void tst_RealKeys::cleanupTestCase()
{
    m_window.close();
}

// Presses and releases a key on the X server and waits until Qt delivers it.
std::optional<RecordedKey> tst_RealKeys::press(int keycode, const char *name)
{
    const qsizetype sent = m_sent->presses().size();
    const qsizetype reached = m_reached->presses().size();
    if (!runTool({QStringLiteral("key"), QString::number(keycode)}))
        return std::nullopt;
    if (!QTest::qWaitFor([&] { return m_sent->presses().size() > sent; }, KeyTimeout))
        return std::nullopt;
    const RecordedKey key = m_sent->presses().constLast();
    if (!isProbe(key)) {
        qInfo().noquote() << QStringLiteral("%1, Num Lock %2, %3: %4; reached the tree: %5")
                                 .arg(QGuiApplication::platformName(), m_numLock, QLatin1String(name), key.describe(),
                                      m_reached->presses().size() > reached ? QStringLiteral("yes") : QStringLiteral("no"));
    }
    return key;
}

// The compositor keeps a Num Lock state of its own: toggle until the program's keys show the state.
bool tst_RealKeys::setNumLock(bool on)
{
    for (int attempt = 0; attempt < 4; ++attempt) {
        const std::optional<RecordedKey> probe = press(Keypad7, "keypad 7");
        if (!probe)
            return false;
        if ((probe->key == Qt::Key_7) == on) {
            m_numLock = on ? QStringLiteral("on") : QStringLiteral("off");
            return true;
        }
        if (!press(NumLock, "Num Lock"))
            return false;
    }
    return false;
}

void tst_RealKeys::keypad_data()
{
    QTest::addColumn<bool>("numLock");
    QTest::newRow("Num Lock on") << true;
    QTest::newRow("Num Lock off") << false;
}

void tst_RealKeys::keypad()
{
    QFETCH(bool, numLock);
    QVERIFY(setNumLock(numLock));
    const PlayerState &state = m_window->state();
    const qint32 start = state.CurrentFrame;
    QTreeWidgetItem *selected = tree()->currentItem();
    const auto counters = [&](qint32 frame) {
        return QStringList{m_window.showText(), m_window.playText()}
            == QStringList{QStringLiteral("Show: %1").arg(frame), QStringLiteral("Play: %1").arg(frame - state.FirstFrame + 1)};
    };
    // With Num Lock on a keypad key goes on to the tree as well; with it off it stops at the window.
    const qsizetype reachedBefore = m_reached->presses().size();

    QVERIFY(press(Keypad6, "keypad 6"));
    QVERIFY(counters(start + 1));
    QVERIFY(press(Keypad6, "keypad 6"));
    QVERIFY(counters(start + 2));
    QVERIFY(press(Keypad4, "keypad 4"));
    QVERIFY(counters(start + 1));

    QVERIFY(press(Keypad0, "keypad 0"));
    QVERIFY(timer()->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(state.CurrentFrame >= start + 3, KeyTimeout);
    QVERIFY(press(KeypadDecimal, "keypad decimal"));
    QVERIFY(!timer()->isActive());
    QVERIFY(counters(state.CurrentFrame));
    QCOMPARE(tree()->currentItem(), selected);
    QCOMPARE(m_reached->presses().size() - reachedBefore, numLock ? 5 : 0);

    // The digit row and the arrow keys are not the keypad: they do nothing for the player.
    const qint32 stopped = state.CurrentFrame;
    QVERIFY(press(DigitRow6, "digit row 6"));
    QVERIFY(press(ArrowDown, "arrow down"));
    QCOMPARE(state.CurrentFrame, stopped);
    QVERIFY(!timer()->isActive());
    QCOMPARE(m_reached->presses().size() - reachedBefore, numLock ? 7 : 2);
    QCOMPARE(tree()->currentItem(), tree()->topLevelItem(2));
    tree()->setCurrentItem(selected);
}

// Typing a name's start into the tree of a library of 10,110 folders selects its row, its
// "-" of the main rows too; the keypad's "-", "+" and "*" close and open rows, and its
// digits still run their commands, with Num Lock on and off.
void tst_RealKeys::typingInTheTree()
{
    m_window->hide();
    ShownWindow library;
    QVERIFY(QDir().mkpath(library.filePath(QStringLiteral("save")))
            && TestLibrary::makeFolders(library.filePath(QStringLiteral("save")), TestLibrary::campaignFolders(10, 10, 100)));
    QVERIFY(library.open());
    QTreeWidget *view = library->findChild<QTreeWidget *>(QStringLiteral("TreeView1"));
    QCOMPARE(TestLibrary::itemCount(*view), 10110);
    library->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), view);
    // The keys of this window are recorded as the main window's are.
    KeyRecorder *const mainSent = m_sent;
    KeyRecorder *const mainReached = m_reached;
    const auto restore = qScopeGuard([&] {
        m_sent = mainSent;
        m_reached = mainReached;
        library.close();
        m_window->show();
    });
    m_sent = new KeyRecorder(view, KeyRecorder::Stage::Sent);
    m_sent->setSwallow(isProbe);
    m_reached = new KeyRecorder(view, KeyRecorder::Stage::Reached);

    // One burst, as a hand types: the tree's search takes the keys that come within a moment.
    const qsizetype before = m_sent->presses().size();
    QVERIFY(runTool(QStringList{"key", "--delay", "30"} + Typed2021c01));
    QTRY_COMPARE_WITH_TIMEOUT(m_sent->presses().size(), before + Typed2021c01.size(), KeyTimeout);
    qInfo().noquote() << QStringLiteral("%1, main-row minus: %2").arg(QGuiApplication::platformName(), m_sent->presses().at(before + 4).describe());
    QTreeWidgetItem *year = TestLibrary::findItem(*view, QStringLiteral("2021"));
    QTreeWidgetItem *campaign = TestLibrary::findItem(*view, QStringLiteral("2021/2021-c01"));
    QCOMPARE(view->currentItem(), campaign);
    QVERIFY(year->isExpanded() && campaign->isExpanded());

    const PlayerState &state = library->state();
    for (bool numLock : {true, false}) {
        QVERIFY(setNumLock(numLock));
        QVERIFY(press(KeypadMinus, "keypad minus"));
        QVERIFY(!campaign->isExpanded());
        // The main rows' "+" and "*" are typed: the search finds no name that starts so.
        const qsizetype sent = m_sent->presses().size();
        QVERIFY(runTool({"key", QStringLiteral("shift+%1").arg(MainEquals), QStringLiteral("shift+%1").arg(Main8)}));
        QTRY_COMPARE_WITH_TIMEOUT(m_sent->presses().size(), sent + 4, KeyTimeout); // each with its Shift
        QCOMPARE(m_sent->presses().at(sent + 1).key, int(Qt::Key_Plus));
        QCOMPARE(m_sent->presses().at(sent + 3).key, int(Qt::Key_Asterisk));
        QVERIFY(!campaign->isExpanded());
        QCOMPARE(view->currentItem(), campaign);
        QVERIFY(press(KeypadPlus, "keypad plus"));
        QVERIFY(campaign->isExpanded());
        QCOMPARE(view->currentItem(), campaign);

        // Keypad 6 runs its command first; with Num Lock on it goes on to the tree's search,
        // which finds no name that starts with "6".
        const qint32 frame = state.CurrentFrame;
        QVERIFY(press(Keypad6, "keypad 6"));
        QCOMPARE(state.CurrentFrame, frame + 1);
        QCOMPARE(view->currentItem(), campaign);

        // Closed, the campaign and the year above it; "*" opens both.
        QVERIFY(press(KeypadMinus, "keypad minus"));
        QVERIFY(press(ArrowLeft, "arrow left"));
        QCOMPARE(view->currentItem(), year);
        QVERIFY(press(KeypadMinus, "keypad minus"));
        QVERIFY(!year->isExpanded() && !campaign->isExpanded());
        QVERIFY(press(KeypadAsterisk, "keypad asterisk"));
        QVERIFY(year->isExpanded() && campaign->isExpanded());
        QVERIFY(press(ArrowDown, "arrow down"));
        QCOMPARE(view->currentItem(), campaign);
    }
}

// The real program, started as a user starts it: its windows carry their own titles and no suffix.
void tst_RealKeys::titleWithoutSuffix()
{
    // Keys that went astray must not reach a window of this process.
    m_window->hide();
    RunningProgram program(QGuiApplication::platformName() == "wayland");
    QTRY_COMPARE_WITH_TIMEOUT(program.titles(), QStringList{"Tavrel - Videoplayer Demo"}, 10000);

    // File > Exit asks first: the question box too has no suffix.
    QVERIFY(program.takeKeyboard());
    // Held until the menu is up, as a hand holds them: a Wayland compositor refuses a menu
    // whose key has already been released when the menu asks for the keyboard.
    QVERIFY(runTool({"keydown", "alt+f"}));
    QTRY_VERIFY_WITH_TIMEOUT(program.menuOpen(), 10000);
    QVERIFY(runTool({"keyup", "alt+f"}));
    QVERIFY(runTool({"key", "e"}));
    QTRY_COMPARE_WITH_TIMEOUT(program.titles(), QStringList({"Confirm", "Tavrel - Videoplayer Demo"}), 10000);
    // The box has its title before it has the keyboard: a Return typed in between went to
    // the main window, and the program never finished.
    QTRY_VERIFY_WITH_TIMEOUT(program.keyboardOn("Confirm"), 10000);
    QVERIFY(runTool({"key", "Return"}));
    QVERIFY(program.finishes());
}

QTEST_MAIN(tst_RealKeys)
#include "tst_realkeys.moc"

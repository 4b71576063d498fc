#include "mainform.h"
#include "player.h"
#include "libraryloader.h"
#include "shownwindow.h"
#include "testframes.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <functional>

// File > Load on Windows: the shell's folder browser, driven through its own window
// messages from a timer that runs inside its modal loop, as the play's ticks do.
namespace {

struct Browser
{
    HWND window = nullptr;
    HWND tree = nullptr;
    QStringList texts;   // of its static controls
    bool titleAboveTree = false; // "Select Directory" sits above the tree
};

// The browser's window among this thread's windows: a dialog holding a tree of folders.
Browser findBrowser()
{
    Browser found;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM data) -> BOOL {
            wchar_t name[64] = {};
            GetClassNameW(window, name, 64);
            if (QString::fromWCharArray(name) != QLatin1String("#32770") || !IsWindowVisible(window))
                return TRUE;
            auto *browser = reinterpret_cast<Browser *>(data);
            browser->window = window;
            EnumChildWindows(
                window,
                [](HWND child, LPARAM data) -> BOOL {
                    auto *browser = reinterpret_cast<Browser *>(data);
                    wchar_t name[64] = {};
                    GetClassNameW(child, name, 64);
                    const QString kind = QString::fromWCharArray(name);
                    if (kind == QLatin1String("SysTreeView32")) {
                        browser->tree = child;
                    } else if (kind == QLatin1String("Static")) {
                        wchar_t text[256] = {};
                        GetWindowTextW(child, text, 256);
                        if (text[0])
                            browser->texts << QString::fromWCharArray(text);
                    }
                    return TRUE;
                },
                data);
            return FALSE;
        },
        LPARAM(&found));
    if (found.window && found.tree) {
        RECT tree, label;
        GetWindowRect(found.tree, &tree);
        HWND child = nullptr;
        while ((child = FindWindowExW(found.window, child, L"Static", nullptr))) {
            wchar_t text[256] = {};
            GetWindowTextW(child, text, 256);
            if (QString::fromWCharArray(text) == QLatin1String("Select Directory")) {
                GetWindowRect(child, &label);
                found.titleAboveTree = label.bottom <= tree.top;
            }
        }
    }
    return found;
}

// Answers the browser once it is open, from inside its loop, for as long as it lives. As
// with the boxes, `answer` only acts and records; the checks come after Load has returned.
class AnswerBrowser
{
public:
    explicit AnswerBrowser(std::function<void(const Browser &)> answer)
        : m_answer(std::move(answer))
    {
        m_poll.setInterval(50);
        QObject::connect(&m_poll, &QTimer::timeout, [this] {
            const Browser browser = findBrowser();
            if (!browser.window || m_answered)
                return;
            m_answered = true;
            m_answer(browser);
            // An answer that left it open: cancelled, so that nothing hangs.
            if (IsWindow(browser.window))
                PostMessageW(browser.window, WM_COMMAND, IDCANCEL, 0);
        });
        m_poll.start();
    }

private:
    std::function<void(const Browser &)> m_answer;
    QTimer m_poll;
    bool m_answered = false;
};

// The caption of the folder selected in the browser's tree.
QString selectionOf(const Browser &browser)
{
    const HTREEITEM item = TreeView_GetSelection(browser.tree);
    if (!item)
        return {};
    wchar_t caption[MAX_PATH] = {};
    TVITEMW data{};
    data.mask = TVIF_TEXT;
    data.hItem = item;
    data.pszText = caption;
    data.cchTextMax = MAX_PATH;
    TreeView_GetItem(browser.tree, &data);
    return QString::fromWCharArray(caption);
}

// The browser selects the preselected folder a little after it has opened; a user who
// answers sees it then.
bool awaitSelection(const Browser &browser, const QString &caption)
{
    return QTest::qWaitFor([&] { return selectionOf(browser) == caption; }, 2000);
}

// Wine's browser finds a folder by walking its tree and comparing each level's item byte
// for byte, and a file-system item holds its folder's time stamp: a folder whose contents
// change while the browser opens (the busy temporary folders these tests work in) is now
// and then not found, and the selection stops short of it. An answer that depends on the
// selection is given on a browser that found it, within a few openings; each miss is printed.
constexpr int Openings = 8;

void press(const Browser &browser, int button)
{
    PostMessageW(browser.window, WM_COMMAND, button, 0);
}

void select(const Browser &browser, const QString &folder)
{
    const std::wstring path = QDir::toNativeSeparators(folder).toStdWString();
    SendMessageW(browser.window, BFFM_SETSELECTIONW, TRUE, LPARAM(path.c_str()));
}

} // namespace

class tst_ShellFolderBrowser : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void whileOpen();
    void answers_data();
    void answers();
    void keepsNoSettings();

private:
    QString save() const { return m_window.filePath(QStringLiteral("save")); }
    QString native(const QString &folder) const { return QDir::toNativeSeparators(folder) + QDir::separator(); }
    // File > Load, until its browser has come and gone: the browser opens once the folder to
    // preselect has been looked for, and that answer is done with once the browser has closed.
    void load()
    {
        m_window->findChild<QAction *>(QStringLiteral("Load1"))->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->library()->idle(), 60000);
    }

    ShownWindow m_window;
};

void tst_ShellFolderBrowser::init()
{
    QVERIFY(m_window.open());
    QVERIFY(TestFrames::writeFrames(save() + QStringLiteral("/2006/run3"), 0, 1));
}

void tst_ShellFolderBrowser::cleanup()
{
    m_window.close();
}

// What the browser shows and what goes on behind it while it is open.
void tst_ShellFolderBrowser::whileOpen()
{
    QVERIFY(TestFrames::writeFrames(m_window.filePath(QStringLiteral("temp")), 0, 1));
    m_window->bPlayClick();
    struct Seen
    {
        Browser browser;
        bool ownerDisabled = false;
        bool criticalErrorsOff = false;
        bool ticked = false;
        QString videoPath;
    } seen;
    const AnswerBrowser answer([&](const Browser &browser) {
        seen.browser = browser;
        seen.ownerDisabled = !IsWindowEnabled(HWND(m_window->winId()));
        seen.criticalErrorsOff = GetThreadErrorMode() & SEM_FAILCRITICALERRORS;
        const qint32 before = m_window->state().CurrentFrame;
        seen.ticked = QTest::qWaitFor([&] { return m_window->state().CurrentFrame >= before + 3; });
        seen.videoPath = m_window->state().VideoPath;
        press(browser, IDCANCEL);
    });
    load();

    QVERIFY(seen.browser.window);
    QVERIFY2(seen.browser.texts.contains(QStringLiteral("Select Directory")), qPrintable(seen.browser.texts.join(" | ")));
    QVERIFY(seen.browser.titleAboveTree);
    QVERIFY(seen.ownerDisabled);
    QVERIFY(IsWindowEnabled(HWND(m_window->winId())));
    QVERIFY(seen.criticalErrorsOff);
    QVERIFY(!(GetThreadErrorMode() & SEM_FAILCRITICALERRORS));
    // The play goes on behind it, looking in the library.
    QVERIFY(seen.ticked);
    QCOMPARE(seen.videoPath, native(save()));
    QVERIFY(m_window->player()->isPlaying());
}

void tst_ShellFolderBrowser::answers_data()
{
    QTest::addColumn<QString>("choose"); // below the test's folder; empty: the preselection
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("videoPath"); // below the test's folder, after Load
    QTest::newRow("cancelled: back to temp") << QString() << int(IDCANCEL) << QStringLiteral("temp");
    QTest::newRow("OK on the preselected library") << QString() << int(IDOK) << QStringLiteral("save");
    QTest::newRow("another folder chosen") << QStringLiteral("save/2006/run3") << int(IDOK) << QStringLiteral("save/2006/run3");
}

void tst_ShellFolderBrowser::answers()
{
    QFETCH(QString, choose);
    QFETCH(int, button);
    QFETCH(QString, videoPath);
    QString missed;
    for (int opening = 0; opening < Openings; ++opening) {
        missed.clear();
        const AnswerBrowser answer([&](const Browser &browser) {
            if (!awaitSelection(browser, QStringLiteral("save"))) {
                missed = QStringLiteral("the preselected library, found \"%1\"").arg(selectionOf(browser));
                return;
            }
            if (!choose.isEmpty()) {
                select(browser, m_window.filePath(choose));
                if (!awaitSelection(browser, QFileInfo(choose).fileName())) {
                    missed = QStringLiteral("%1, found \"%2\"").arg(choose, selectionOf(browser));
                    return;
                }
            }
            press(browser, button);
        });
        load();
        if (missed.isEmpty())
            break;
        qInfo("the browser did not select %s", qPrintable(missed));
    }
    QVERIFY2(missed.isEmpty(), qPrintable(QStringLiteral("in %1 openings the browser never selected %2").arg(Openings).arg(missed)));
    QCOMPARE(m_window->state().VideoPath, native(m_window.filePath(videoPath)));
    QVERIFY(m_window.settle());
    if (videoPath.endsWith(QLatin1String("run3")))
        QVERIFY(TestFrames::shows(m_window.display(), 0));
}

// Neither the program nor the browser it opens keeps anything of the program's own.
void tst_ShellFolderBrowser::keepsNoSettings()
{
    const QSettings software(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat);
    const QStringList before = software.childGroups();
    for (const int button : {IDCANCEL, IDOK}) {
        const AnswerBrowser answer([&](const Browser &browser) {
            awaitSelection(browser, QStringLiteral("save"));
            press(browser, button);
        });
        load();
    }
    const QSettings after(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat);
    const QStringList now = after.childGroups();
    QCOMPARE(now, before);
    QVERIFY(!now.contains(QStringLiteral("QtProject")));
}

QTEST_MAIN(tst_ShellFolderBrowser)
#include "tst_shellfolderbrowser.moc"

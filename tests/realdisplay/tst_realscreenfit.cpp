#include "mainform.h"
#include "messagetexts.h"
#include "modalanswer.h"
#include "sessiontools.h"
#include "shownwindow.h"
#include "textink.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

// The window as it first opens on a real display server, on the screens its users have:
// an X server with a window manager that frames it (xcb), or weston (Wayland), at the size
// and with the scale factor that the "session" script beside this file and CTest give.
class tst_RealScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void wholeFrameOnTheScreen();
    void fileLoadWithTheMouse();
    void statusBarDrawsItsUnderscores();

private:
    bool x11() const { return QGuiApplication::platformName() == QLatin1String("xcb"); }
    // The point of the screen, in the X server's pixels, that `at` of `widget` is shown at.
    static QPoint onScreen(const QWidget *widget, QPoint at);

    ShownWindow m_window;
};

namespace {

bool clickAt(QPoint at)
{
    return runTool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()), QStringLiteral("click"),
                    QStringLiteral("1")});
}

}

QPoint tst_RealScreenFit::onScreen(const QWidget *widget, QPoint at)
{
    // The X server's screen starts where Qt's does; Qt scales every point from there.
    return (QPointF(widget->mapToGlobal(at)) * widget->devicePixelRatioF()).toPoint();
}

void tst_RealScreenFit::initTestCase()
{
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    QVERIFY2(platform == "xcb" || platform == "wayland", "Run through the session script");
    QCOMPARE(QGuiApplication::platformName(), platform);
    QVERIFY(m_window.open());
    // The window manager frames the window once it is mapped, and only then does the window
    // know its frame and take its place.
    if (x11())
        QTRY_VERIFY_WITH_TIMEOUT(m_window->frameGeometry().top() < m_window->geometry().top(), 10000);
}

void tst_RealScreenFit::cleanupTestCase()
{
    m_window.close();
}

void tst_RealScreenFit::wholeFrameOnTheScreen()
{
    const QRect available = m_window->screen()->availableGeometry();
    const auto report = [&] {
        const QRect frame = m_window->frameGeometry();
        return QStringLiteral("%1 %2x%3 at scale %4, available %5,%6 %7x%8: frame %9,%10 %11x%12, Panel2 %13x%14")
            .arg(QGuiApplication::platformName()).arg(m_window->screen()->geometry().width())
            .arg(m_window->screen()->geometry().height()).arg(m_window->devicePixelRatioF()).arg(available.x())
            .arg(available.y()).arg(available.width()).arg(available.height()).arg(frame.x()).arg(frame.y())
            .arg(frame.width()).arg(frame.height()).arg(m_window->findChild<QWidget *>("Panel2")->width())
            .arg(m_window->findChild<QWidget *>("Panel2")->height());
    };
    if (!x11()) {
        // A Wayland client is not told where it is, nor can it place itself: its size fits.
        QTRY_VERIFY2(m_window->frameGeometry().width() <= available.width()
                         && m_window->frameGeometry().height() <= available.height(),
                     qPrintable(report()));
        qInfo().noquote() << report();
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(available.contains(m_window->frameGeometry()), qPrintable(report()), 10000);
    qInfo().noquote() << report();

    // Where the screen holds the window as laid out, it is that and centred.
    const QRect frame = m_window->frameGeometry();
    const QWidget *panel = m_window->findChild<QWidget *>("Panel2");
    const QSize laidOut = frame.size() + (QSize(1029, 661) - panel->size());
    if (laidOut.width() <= available.width()) {
        QCOMPARE(panel->width(), 1029);
        QVERIFY(qAbs(frame.center().x() - available.center().x()) <= 1);
    }
    if (laidOut.height() <= available.height()) {
        QCOMPARE(panel->height(), 661);
        QVERIFY(qAbs(frame.center().y() - available.center().y()) <= 1);
    }
    const QStatusBar *bar = m_window->statusBar();
    QVERIFY(available.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));
}

// File > Load, clicked where the window shows it: the folder dialog opens.
void tst_RealScreenFit::fileLoadWithTheMouse()
{
    if (!x11())
        QSKIP("Wayland lets a client know neither its place nor the pointer's outside it");
    auto *menuBar = m_window->findChild<QMenuBar *>("MainMenu1");
    auto *file = m_window->findChild<QMenu *>("Programm1");
    auto *load = m_window->findChild<QAction *>("Load1");
    QVERIFY(menuBar && file && load);
    QSignalSpy asked(load, &QAction::triggered);
    bool dialogShown = false;
    {
        AnswerNextModal answer([&](QWidget *dialog) { dialogShown = dialog->isVisible(); });
        QVERIFY(clickAt(onScreen(menuBar, menuBar->actionGeometry(file->menuAction()).center())));
        QTRY_VERIFY_WITH_TIMEOUT(file->isVisible(), 10000);
        QTRY_VERIFY(!file->actionGeometry(load).isEmpty());
        QVERIFY(clickAt(onScreen(file, file->actionGeometry(load).center())));
        QTRY_VERIFY_WITH_TIMEOUT(answer.answered(), 10000);
    }
    QCOMPARE(asked.count(), 1);
    QVERIFY(dialogShown);
    QTRY_VERIFY(!QApplication::activeModalWidget());
}

// What the X server shows of the status bar: an underscore in each panel, and the one in
// the path of a file server that keeps the program waiting, as the panel says it.
void tst_RealScreenFit::statusBarDrawsItsUnderscores()
{
    if (!x11())
        QSKIP("A Wayland client cannot read the screen");
    const auto shot = [this](const QWidget *widget, QRect part) {
        const QPoint corner = widget->mapToGlobal(part.topLeft()) - m_window->screen()->geometry().topLeft();
        return m_window->screen()->grabWindow(0, corner.x(), corner.y(), part.width(), part.height()).toImage();
    };
    for (const char *name : {"RecordPanel", "ShowPanel", "WaitPanel"}) {
        auto *panel = m_window->findChild<QLabel *>(name);
        QVERIFY(panel);
        panel->setText(QStringLiteral("_"));
        panel->show();
        double share = 0;
        QTRY_VERIFY2((share = shownShareOfText(shot(panel, panel->rect()), panel, panel->text())) >= 0.95,
                     qPrintable(QStringLiteral("%1: %2 of an underscore on the screen").arg(name).arg(share)));
    }

    auto *waiting = m_window->findChild<QLabel *>("WaitPanel");
    const QString text = waitingText(QStringLiteral("/usr/lib/x86_64-linux-gnu/"));
    waiting->setText(text);
    // The columns of its underscore, and a pixel either side for the glyph's own overhang.
    const int at = text.indexOf(QLatin1Char('_'));
    const QFontMetrics metrics(waiting->font());
    const QRect underscore(QPoint(metrics.horizontalAdvance(text.left(at)) - 1, 0),
                           QPoint(metrics.horizontalAdvance(text.left(at + 1)), waiting->height() - 1));
    double share = 0;
    QTRY_VERIFY2(waiting->width() >= metrics.horizontalAdvance(text)
                     && (share = shownShareOfText(shot(waiting, underscore), waiting, QStringLiteral("_"))) >= 0.9,
                 qPrintable(QStringLiteral("%1 of the underscore of \"%2\" on the screen").arg(share).arg(text)));
}

QTEST_MAIN(tst_RealScreenFit)
#include "tst_realscreenfit.moc"

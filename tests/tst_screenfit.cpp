#include "framemargins.h"
#include "mainform.h"
#include "screenfit.h"
#include "shownwindow.h"

#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

// Where the window goes on the screen it opens on: the rule, then the window itself on the
// screen that CTest gives each run (a headless screen of a common size and scale, or
// Windows's under Wine).
class tst_ScreenFit : public QObject
{
    Q_OBJECT

private slots:
    void fittedClientGeometry_data();
    void fittedClientGeometry();

    void init();
    void cleanup();
    void placedOnItsScreen();
    void notSmallerThanItsControls();

private:
    QWidget *child(const char *name) const { return m_window->findChild<QWidget *>(QLatin1String(name)); }
    // The frame as the user sees it: under Wine with the sizing borders, which Qt leaves out.
    QRect frame() const { return m_window->geometry().marginsAdded(shownFrameMargins(m_window.get())); }
    // The frame as laid out: the client area with Panel2 at 1029 x 661, and the frame around it.
    QSize laidOutFrame() const;

    ShownWindow m_window;
};

namespace {

// Windows's frame around the window as laid out, 1029 x 700: 1037 x 734.
const QMargins WindowsFrame(4, 30, 4, 4);
const QSize LaidOut(1029, 700);

}

void tst_ScreenFit::fittedClientGeometry_data()
{
    QTest::addColumn<QSize>("laidOut");
    QTest::addColumn<QMargins>("frame");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("client");
    // Screens in the pixels of the layout: 1920 x 1080 at 150 % is 1280 x 720 of them.
    QTest::newRow("1920 x 1080 with a task bar: as laid out, centred")
        << LaidOut << WindowsFrame << QRect(0, 0, 1920, 1040) << QRect(445, 183, 1029, 700);
    QTest::newRow("1920 x 1080 at 125 %: as laid out, centred")
        << LaidOut << WindowsFrame << QRect(0, 0, 1536, 832) << QRect(253, 79, 1029, 700);
    QTest::newRow("2560 x 1600 at 200 %: as laid out, centred")
        << LaidOut << WindowsFrame << QRect(0, 0, 1280, 780) << QRect(125, 53, 1029, 700);
    QTest::newRow("an area as large as the framed window")
        << LaidOut << WindowsFrame << QRect(0, 0, 1037, 734) << QRect(4, 30, 1029, 700);
    QTest::newRow("1366 x 768 with a task bar: lower, the title bar at the top")
        << LaidOut << WindowsFrame << QRect(0, 0, 1366, 728) << QRect(168, 30, 1029, 694);
    QTest::newRow("1280 x 720") << LaidOut << WindowsFrame << QRect(0, 0, 1280, 720) << QRect(125, 30, 1029, 686);
    QTest::newRow("1920 x 1080 at 150 % with a task bar")
        << LaidOut << WindowsFrame << QRect(0, 0, 1280, 693) << QRect(125, 30, 1029, 659);
    QTest::newRow("3840 x 2160 at 300 % with a task bar")
        << LaidOut << WindowsFrame << QRect(0, 0, 1280, 700) << QRect(125, 30, 1029, 666);
    QTest::newRow("1920 x 1080 at 200 %: narrower and lower")
        << LaidOut << WindowsFrame << QRect(0, 0, 960, 520) << QRect(4, 30, 952, 486);
    QTest::newRow("1280 x 1024 at 200 %") << LaidOut << WindowsFrame << QRect(0, 0, 640, 492) << QRect(4, 30, 632, 458);
    QTest::newRow("a task bar at the top") << LaidOut << WindowsFrame << QRect(0, 40, 1280, 680) << QRect(125, 70, 1029, 646);
    QTest::newRow("a screen left of the primary one")
        << LaidOut << WindowsFrame << QRect(-1280, 0, 1280, 720) << QRect(-1155, 30, 1029, 686);
    QTest::newRow("openbox's frame on 1280 x 720")
        << LaidOut << QMargins(1, 20, 1, 5) << QRect(0, 0, 1280, 720) << QRect(125, 20, 1029, 695);
    // On X11 before the window manager has framed the window.
    QTest::newRow("no frame known yet") << LaidOut << QMargins() << QRect(0, 0, 1280, 720) << QRect(125, 10, 1029, 700);
}

void tst_ScreenFit::fittedClientGeometry()
{
    QFETCH(QSize, laidOut);
    QFETCH(QMargins, frame);
    QFETCH(QRect, available);
    const QRect client = ::fittedClientGeometry(laidOut, frame, available);
    QTEST(client, "client");
    QVERIFY(available.contains(client.marginsAdded(frame)));
}

void tst_ScreenFit::init()
{
    if (QTest::currentTestFunction() != QLatin1String("fittedClientGeometry"))
        QVERIFY(m_window.open());
}

void tst_ScreenFit::cleanup()
{
    m_window.close();
}

QSize tst_ScreenFit::laidOutFrame() const
{
    const QSize around = frame().size() - m_window->size();
    const QRect client = m_window->geometry();
    const QSize panel = child("Panel2")->size();
    return QSize(1029, client.height() - panel.height() + 661) + around;
}

void tst_ScreenFit::placedOnItsScreen()
{
    const QRect available = m_window->screen()->availableGeometry();
    const QRect shown = frame();
    const QSize wanted = laidOutFrame();
    qInfo("screen %dx%d, available %d,%d %dx%d at scale %g: frame %d,%d %dx%d, client %dx%d",
          m_window->screen()->geometry().width(), m_window->screen()->geometry().height(), available.x(), available.y(),
          available.width(), available.height(), m_window->devicePixelRatio(), shown.x(), shown.y(), shown.width(),
          shown.height(), m_window->width(), m_window->height());
    QVERIFY2(available.contains(shown), "the frame reaches beyond the screen's available area");

    const bool wide = available.width() >= wanted.width();
    const bool high = available.height() >= wanted.height();
    if (wide) {
        QCOMPARE(child("Panel2")->width(), 1029);
        QVERIFY(qAbs(shown.center().x() - available.center().x()) <= 1);
    } else {
        QCOMPARE(shown.width(), available.width());
    }
    if (high) {
        QCOMPARE(child("Panel2")->height(), 661);
        QVERIFY(qAbs(shown.center().y() - available.center().y()) <= 1);
    } else {
        QCOMPARE(shown.height(), available.height());
    }

    // The controls keep their places; the status bar stays at the bottom, on the screen.
    QCOMPARE(child("Image1")->geometry(), QRect(368, 8, 649, 531));
    QCOMPARE(child("GroupBox3")->geometry(), QRect(184, 440, 169, 97));
    const QStatusBar *bar = m_window->statusBar();
    QCOMPARE(bar->geometry().bottom(), m_window->rect().bottom());
    QCOMPARE(bar->width(), m_window->width());
    QVERIFY(available.contains(QRect(bar->mapToGlobal(QPoint(0, 0)), bar->size())));
}

void tst_ScreenFit::notSmallerThanItsControls()
{
    const QRect available = m_window->screen()->availableGeometry();
    m_window->resize(1, 1);
    QTRY_VERIFY(m_window->width() < 1029);
    const QRect shown = frame();
    QRect whole;
    for (const char *name : {"Image1", "LPlay", "GroupBox1", "GroupBox2", "GroupBox3"})
        whole |= child(name)->geometry();
    const QRect inside = qobject_cast<QFrame *>(child("Panel2"))->contentsRect();
    qInfo("smallest: client %dx%d, Panel2 %dx%d holding %dx%d", m_window->width(), m_window->height(), inside.width(),
          inside.height(), whole.right() + 1, whole.bottom() + 1);
    // Whole, unless the screen cannot hold that much: then as much as it holds.
    QVERIFY(inside.right() >= whole.right() || shown.width() >= available.width());
    QVERIFY(inside.bottom() >= whole.bottom() || shown.height() >= available.height());
    QVERIFY(m_window->height() < 700);
}

QTEST_MAIN(tst_ScreenFit)
#include "tst_screenfit.moc"

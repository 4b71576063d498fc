#include "frameview.h"
#include "jpegwriter.h"
#include "mainform.h"
#include "sessiontools.h"
#include "shownwindow.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QtEndian>
#include <QTest>
#include <QTreeWidget>

#include <optional>

// The frames as the display server shows them, xcb or Wayland, read back from the screen
// of the X server under it (xwd): exactly the pixels of the picture on show, also once a
// window that covered them has gone; and a click on them leaves the keyboard where it
// was. Run by the "session" script beside this file.
class tst_ScreenPicture : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void framesOnScreen();
    void controlsOnScreen();
    void repaintedWhenUncovered();
    void resizedDisplay();
    void clickLeavesTheKeyboard();
    void memoryOfFramesComesBack();

private:
    // Where the display's picture is on the screen now, whole and exact.
    std::optional<QPoint> pictureOnScreen() const;
    bool step(int frames);
    FrameView *display() const { return m_window->findChild<FrameView *>(QStringLiteral("Image1")); }
    QTreeWidget *tree() const { return m_window->findChild<QTreeWidget *>(QStringLiteral("TreeView1")); }

    ShownWindow m_window;
};

namespace {

constexpr int Timeout = 10000;

// A frame with a detail at every pixel, unlike any other: a picture put off by a pixel,
// cut short or of other colours is found nowhere.
QImage patternOf(int frame)
{
    QImage picture(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgb((x * 7 + frame * 40) & 0xff, (y * 5 + x / 3) & 0xff, ((x ^ y) + frame * 90) & 0xff);
    }
    return picture;
}

// The X server's whole screen, through xwd (a Wayland compositor's output is a window on
// it). Its pixels come in 32 or in 24 bits, as xwd finds the server's visuals, least
// significant byte first: blue, green, red.
QImage screenShot()
{
    const std::optional<QByteArray> dump = runSessionTool(QStringLiteral("xwd"), {QStringLiteral("-root"), QStringLiteral("-silent")});
    if (!dump || dump->size() < 100)
        return {};
    const auto field = [&](int i) { return qFromBigEndian<quint32>(dump->constData() + 4 * i); };
    const quint32 headerSize = field(0), width = field(4), height = field(5), byteOrder = field(7);
    const quint32 bitsPerPixel = field(11), bytesPerLine = field(12), colours = field(19);
    const qsizetype start = qsizetype(headerSize) + 12 * colours;
    const quint32 step = bitsPerPixel / 8;
    if ((step != 3 && step != 4) || byteOrder != 0 || bytesPerLine < step * width
        || dump->size() < start + qsizetype(bytesPerLine) * height)
        return {};
    QImage screen(int(width), int(height), QImage::Format_RGB32);
    for (quint32 y = 0; y < height; ++y) {
        const auto *in = reinterpret_cast<const uchar *>(dump->constData() + start + qsizetype(bytesPerLine) * y);
        auto *out = reinterpret_cast<QRgb *>(screen.scanLine(int(y)));
        for (quint32 x = 0; x < width; ++x, in += step)
            out[x] = qRgb(in[2], in[1], in[0]);
    }
    return screen;
}

// A compositor draws the pointer into its output, as a window under it asks: the test's
// window asks for none, once the pointer moves over it, away from the display.
bool pointerAside()
{
    return runSessionTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("60"), QStringLiteral("900")}).has_value();
}

// The frames' memory files mapped into this process now.
int frameMemoryFiles()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    return int(maps.readAll().count("memfd:tavrel-frame"));
}

bool shownAt(const QImage &screen, const QImage &picture, QPoint at)
{
    if (!screen.rect().contains(QRect(at, picture.size())))
        return false;
    for (int y = 0; y < picture.height(); ++y) {
        const auto *shown = reinterpret_cast<const QRgb *>(screen.constScanLine(at.y() + y)) + at.x();
        const auto *wanted = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if ((shown[x] | 0xff000000u) != (wanted[x] | 0xff000000u))
                return false;
        }
    }
    return true;
}

}

void tst_ScreenPicture::initTestCase()
{
    QVERIFY2(onSessionServer(), "Run through the session script");
    QVERIFY2(!screenShot().isNull(), "xwd is missing, or it gave pixels of another kind");
    QVERIFY2(runSessionTool(QStringLiteral("xdotool"), {QStringLiteral("version")}), "xdotool is missing");

    QVERIFY(m_window.open());
    const QString temp = m_window.filePath(QStringLiteral("temp"));
    QVERIFY(QDir().mkpath(temp));
    for (int frame = 0; frame <= 3; ++frame)
        QVERIFY(writeJpeg(temp + QStringLiteral("/picture%1.jpg").arg(frame), patternOf(frame)));
    m_window->activateWindow();
    QTRY_COMPARE(QApplication::focusWidget(), tree());
    m_window->setCursor(Qt::BlankCursor);
    QVERIFY(pointerAside());
    // The frames go to the server from their own memory, not through Qt's painting.
    QVERIFY(display()->hasSurface());
}

void tst_ScreenPicture::cleanupTestCase()
{
    m_window.close();
}

bool tst_ScreenPicture::step(int frames)
{
    const qint32 to = m_window->state().CurrentFrame + frames;
    for (int i = 0; i < frames; ++i)
        m_window->bRightClick();
    return m_window.settle() && m_window->state().CurrentFrame == to;
}

std::optional<QPoint> tst_ScreenPicture::pictureOnScreen() const
{
    const QImage screen = screenShot();
    const QImage &picture = display()->picture();
    if (screen.isNull() || picture.isNull())
        return std::nullopt;
    // Where X puts it; a compositor puts its window where it likes.
    const QPoint expected = display()->mapToGlobal(QPoint()) * display()->devicePixelRatio();
    if (shownAt(screen, picture, expected))
        return expected;
    const QRgb first = picture.pixel(0, 0);
    for (int y = 0; y + picture.height() <= screen.height(); ++y) {
        for (int x = 0; x + picture.width() <= screen.width(); ++x) {
            if (screen.pixel(x, y) == first && shownAt(screen, picture, {x, y}))
                return QPoint(x, y);
        }
    }
    return std::nullopt;
}

void tst_ScreenPicture::framesOnScreen()
{
    for (int frame = 1; frame <= 3; ++frame) {
        QVERIFY(step(1));
        QCOMPARE(display()->picture().size(), display()->coverSize());
        QTRY_VERIFY_WITH_TIMEOUT(pictureOnScreen(), Timeout);
    }
}

// Qt paints the rest of the window as before, its counters too.
void tst_ScreenPicture::controlsOnScreen()
{
    QVERIFY(step(1));
    QTRY_VERIFY_WITH_TIMEOUT(pictureOnScreen(), Timeout);
    const QPoint frameAt = *pictureOnScreen();
    const QPoint inWindow = display()->mapTo(m_window.get(), QPoint()) * m_window->devicePixelRatio();
    // What Qt paints of the window, with the frame where the display's own window has it.
    QImage painted = m_window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    painted.setDevicePixelRatio(1);
    QPainter(&painted).drawImage(inWindow, display()->picture());
    QTRY_VERIFY_WITH_TIMEOUT(shownAt(screenShot(), painted, frameAt - inWindow), Timeout);
}

void tst_ScreenPicture::repaintedWhenUncovered()
{
    QVERIFY(step(1));
    QTRY_VERIFY_WITH_TIMEOUT(pictureOnScreen(), Timeout);
    const QPoint at = *pictureOnScreen();

    QWidget cover;
    cover.setAutoFillBackground(true);
    QPalette red = cover.palette();
    red.setColor(QPalette::Window, Qt::red);
    cover.setPalette(red);
    cover.setGeometry(QRect(at / display()->devicePixelRatio() + QPoint(100, 100), QSize(300, 200)));
    cover.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cover));
    QTRY_VERIFY_WITH_TIMEOUT(!pictureOnScreen(), Timeout);

    cover.hide();
    QVERIFY(pointerAside());
    QTRY_VERIFY_WITH_TIMEOUT(pictureOnScreen(), Timeout);
}

// A display of another size gets frames of its size, which go on screen as they are.
void tst_ScreenPicture::resizedDisplay()
{
    const QRect laidOut = display()->geometry();
    display()->resize(500, 400);
    m_window->bfirstClick();
    QVERIFY(m_window.settle());
    QVERIFY(step(1));
    QCOMPARE(display()->picture().size(), display()->coverSize());
    QTRY_VERIFY_WITH_TIMEOUT(pictureOnScreen(), Timeout);

    display()->setGeometry(laidOut);
    QVERIFY(step(1));
    QCOMPARE(display()->picture().size(), display()->coverSize());
    QTRY_VERIFY_WITH_TIMEOUT(pictureOnScreen(), Timeout);
}

void tst_ScreenPicture::clickLeavesTheKeyboard()
{
    QTRY_VERIFY_WITH_TIMEOUT(pictureOnScreen(), Timeout);
    const QPoint target = *pictureOnScreen() + QPoint(200, 150);
    QVERIFY(runSessionTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(target.x()), QString::number(target.y()),
                                            QStringLiteral("click"), QStringLiteral("1")}));
    // The click is through once the pointer's press has reached the display's window.
    QTest::qWait(500);
    QVERIFY(pointerAside());
    QCOMPARE(QApplication::focusWidget(), tree());
    QCOMPARE(QGuiApplication::focusWindow(), m_window->windowHandle());

    // Keypad 6 through the server, Num Lock on or off: the window takes it and steps.
    const qint32 before = m_window->state().CurrentFrame;
    QVERIFY(runSessionTool(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("85")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_window->state().CurrentFrame, before + 1, Timeout);
    QCOMPARE(QApplication::focusWidget(), tree());
}

// Each step reads its frame anew, into memory that the server let go of: as many steps as
// there are, the memory files stay as many as the frames on their way at once.
void tst_ScreenPicture::memoryOfFramesComesBack()
{
    // Between frames 0 and 1, which are there.
    m_window->bfirstClick();
    QVERIFY(m_window.settle());
    QCOMPARE(m_window->state().CurrentFrame, 0);
    const int before = frameMemoryFiles();
    QVERIFY(before > 0);
    for (int i = 0; i < 20; ++i) {
        QVERIFY(step(1));
        QTRY_VERIFY_WITH_TIMEOUT(pictureOnScreen(), Timeout);
        m_window->bLeftClick();
        QVERIFY(m_window.settle());
        QTRY_VERIFY_WITH_TIMEOUT(pictureOnScreen(), Timeout);
    }
    qInfo() << "memory files" << before << "before 40 steps," << frameMemoryFiles() << "after";
    QVERIFY(frameMemoryFiles() <= before + 4);
}

QTEST_MAIN(tst_ScreenPicture)
#include "tst_screenpicture.moc"

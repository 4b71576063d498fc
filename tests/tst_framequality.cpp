#include "framedecoder.h"
#include "frameloader.h"
#include "framestretcher.h"
#include "frameview.h"
#include "jpegwriter.h"
#include "movingscene.h"
#include "picturequality.h"

#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QSize DisplaySize(649, 531);
constexpr double MinimumPsnr = 38.0;

QImage fullSizeOnTheDisplay(const QByteArray &jpeg, QSize display)
{
    FrameDecoder decoder;
    QImage full;
    if (decoder.decode({reinterpret_cast<const unsigned char *>(jpeg.constData()), size_t(jpeg.size())}, QSize(), full))
        return {};
    QImage shown(display, QImage::Format_RGB32);
    FrameStretcher().stretch(full, shown);
    return shown;
}

bool isGrey(const QImage &picture)
{
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            if (qRed(pixel) != qGreen(pixel) || qGreen(pixel) != qBlue(pixel))
                return false;
        }
    }
    return true;
}

}

// The display decodes frames at a reduced DCT scale; what it shows must not differ
// visibly from a full-size decode stretched by the same filter.
class tst_FrameQuality : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void displayMatchesFullSizeDecode_data();
    void displayMatchesFullSizeDecode();
    void filterMatchesQtSmoothTransform_data();
    void filterMatchesQtSmoothTransform();
    void showingFramesKeepsTheirMemory();

private:
    QTemporaryDir m_dir;
    FrameView m_view;
    QImage m_decoded;
};

void tst_FrameQuality::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_view.resize(DisplaySize);
}

void tst_FrameQuality::displayMatchesFullSizeDecode_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("progressive");
    QTest::addColumn<bool>("grey");
    // The display covers 649 x 531 device pixels at scale 1, and 1298 x 1062 at scale 2.
    QTest::addColumn<QSize>("decoded");
    QTest::addColumn<QSize>("decodedAtScale2");
    QTest::newRow("1080p baseline, decoded at half") << QSize(1920, 1080) << false << false << QSize(960, 540) << QSize(1920, 1080);
    QTest::newRow("1080p progressive, decoded at half") << QSize(1920, 1080) << true << false << QSize(960, 540) << QSize(1920, 1080);
    QTest::newRow("1080p grey, decoded at half") << QSize(1920, 1080) << false << true << QSize(960, 540) << QSize(1920, 1080);
    QTest::newRow("2160p baseline, decoded at a quarter") << QSize(3840, 2160) << false << false << QSize(960, 540) << QSize(1920, 1080);
}

void tst_FrameQuality::displayMatchesFullSizeDecode()
{
    QFETCH(QSize, size);
    QFETCH(bool, progressive);
    QFETCH(bool, grey);
    QFETCH(QSize, decoded);
    QFETCH(QSize, decodedAtScale2);
    const qreal scale = m_view.devicePixelRatioF();
    if (scale != 1 && scale != 2)
        QSKIP("The table knows scales 1 and 2");

    QImage frame = MovingScene(size).frame(40);
    if (grey)
        frame.convertTo(QImage::Format_Grayscale8);
    JpegOptions options;
    options.progressive = progressive;
    const QByteArray jpeg = encodeJpeg(frame, options);
    QVERIFY(!jpeg.isEmpty());
    const QString path = m_dir.filePath(QStringLiteral("picture40.jpg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(jpeg), jpeg.size());
    file.close();

    FrameLoader loader;
    const FrameLoader::Result result = loader.load(path, m_view.coverSize(), m_decoded);
    QCOMPARE(result.status, FrameLoader::Status::Loaded);
    QCOMPARE(m_decoded.size(), scale == 2 ? decodedAtScale2 : decoded);
    QCOMPARE(m_decoded.format(), grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
    m_view.showFrame(m_decoded);
    QCOMPARE(m_view.picture().size(), DisplaySize * scale);

    const QImage reference = fullSizeOnTheDisplay(jpeg, DisplaySize * scale);
    QVERIFY(!reference.isNull());
    const double fidelity = psnr(m_view.picture(), reference);
    if (fidelity < MinimumPsnr)
        QFAIL(qPrintable(QStringLiteral("PSNR %1 dB, below %2 dB").arg(fidelity, 0, 'f', 1).arg(MinimumPsnr)));
    if (grey)
        QVERIFY(isGrey(m_view.picture()));
}

void tst_FrameQuality::filterMatchesQtSmoothTransform_data()
{
    QTest::addColumn<QSize>("from");
    QTest::addColumn<bool>("grey");
    QTest::newRow("colour, down from a half-size 1080p decode") << QSize(960, 540) << false;
    QTest::newRow("grey, down from a half-size 1080p decode") << QSize(960, 540) << true;
    QTest::newRow("colour, up from 640x480") << QSize(640, 480) << false;
    QTest::newRow("grey, up from 640x480") << QSize(640, 480) << true;
    QTest::newRow("colour, odd sizes") << QSize(1001, 777) << false;
    QTest::newRow("colour, one pixel wide") << QSize(1, 400) << false;
    QTest::newRow("grey, one pixel high") << QSize(700, 1) << true;
}

// The display's filter is bilinear like Qt's smooth transform, only faster: on the same
// picture the two must agree to rounding, in the middle and at the edges.
void tst_FrameQuality::filterMatchesQtSmoothTransform()
{
    QFETCH(QSize, from);
    QFETCH(bool, grey);
    QImage picture = MovingScene(from).frame(3);
    if (grey)
        picture.convertTo(QImage::Format_Grayscale8);
    QImage ours(DisplaySize, QImage::Format_RGB32);
    FrameStretcher().stretch(picture, ours);

    QImage qts(DisplaySize, QImage::Format_RGB32);
    QPainter painter(&qts);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(qts.rect(), picture);
    painter.end();

    const double agreement = psnr(ours, qts);
    QVERIFY2(agreement >= 45, qPrintable(QStringLiteral("PSNR against Qt %1 dB").arg(agreement, 0, 'f', 1)));
    if (grey)
        QVERIFY(isGrey(ours));
}

void tst_FrameQuality::showingFramesKeepsTheirMemory()
{
    FrameView view;
    view.resize(DisplaySize);
    FrameLoader loader;
    const MovingScene scene(QSize(1280, 720));
    QImage picture;
    const uchar *decoded = nullptr;
    const uchar *shown = nullptr;
    for (int frame = 0; frame < 3; ++frame) {
        const QString path = m_dir.filePath(QStringLiteral("picture%1.jpg").arg(frame));
        QVERIFY(writeJpeg(path, scene.frame(frame)));
        QCOMPARE(loader.load(path, view.coverSize(), picture).status, FrameLoader::Status::Loaded);
        view.showFrame(picture);
        if (frame == 0) {
            decoded = picture.constBits();
            shown = view.picture().constBits();
        }
        QCOMPARE(picture.constBits(), decoded);
        QCOMPARE(view.picture().constBits(), shown);
    }
}

QTEST_MAIN(tst_FrameQuality)
#include "tst_framequality.moc"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTest>

#include <algorithm>
#include <array>

#include "iconset.h"

namespace {

QList<int> iconSizes()
{
    QList<int> sizes;
    for (const QString &size : QStringLiteral(TAVREL_ICON_SIZES).split(QLatin1Char(',')))
        sizes << size.toInt();
    return sizes;
}

QString iconFilePath(const QString &name)
{
    return QStringLiteral(TAVREL_ICON_FOLDER "/") + name;
}

int channelDifference(QRgb a, QRgb b)
{
    using Channel = int (*)(QRgb);
    int most = 0;
    for (const Channel channel : std::array<Channel, 4>{qRed, qGreen, qBlue, qAlpha})
        most = std::max(most, std::abs(channel(a) - channel(b)));
    return most;
}

// The first pixel whose channels differ by more than `tolerance`, for a failure message;
// empty when the pictures are alike.
QString difference(const QImage &actual, const QImage &expected, int tolerance = 0)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1 x %2, expected %3 x %4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (channelDifference(a.pixel(x, y), e.pixel(x, y)) > tolerance)
                return QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                    .arg(x).arg(y).arg(a.pixel(x, y), 8, 16, QLatin1Char('0')).arg(e.pixel(x, y), 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}

}

class tst_AppIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void keptFilesAreMadeOfTheDesign_data();
    void keptFilesAreMadeOfTheDesign();
    void drawingIsThePixelDesign();
    void windowsIconHoldsEverySize();

private:
    QImage m_design;
};

void tst_AppIcons::initTestCase()
{
    m_design = QImage(QStringLiteral(TAVREL_ICON_DESIGN)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(m_design.size(), QSize(64, 64));
}

void tst_AppIcons::keptFilesAreMadeOfTheDesign_data()
{
    QTest::addColumn<int>("size");
    for (const int size : iconSizes())
        QTest::addRow("%d", size) << size;
}

// The files in resources/icons/ are installed as they are; after a change to the design
// the update-icons target makes them again. The drawing's sizes are rendered by librsvg,
// as the desktops that draw SVG icons do; another version of it may round a little
// differently at the edges of shapes.
void tst_AppIcons::keptFilesAreMadeOfTheDesign()
{
    QFETCH(int, size);
    const QString name = QStringLiteral("tavrel-%1.png").arg(size);
    const QImage kept(iconFilePath(name));
    QVERIFY2(!kept.isNull(), qPrintable(iconFilePath(name)));
    const IconPicture expected = iconPicture(m_design, QStringLiteral(TAVREL_ICON_DRAWING), size);
    QVERIFY2(!expected.picture.isNull(), qPrintable(expected.error));
    const QString differs = difference(kept, expected.picture, 2);
    QVERIFY2(differs.isEmpty(), qPrintable(name + QStringLiteral(": ") + differs + QStringLiteral("; run the update-icons target")));
}

// The vector drawing at 64 pixels is the pixel picture but for the edges of its round
// shapes, which the drawing smooths where the pixels step, and its gradients, which the
// pixels lay in bands.
void tst_AppIcons::drawingIsThePixelDesign()
{
    const IconPicture drawn = renderedDrawing(QStringLiteral(TAVREL_ICON_DRAWING), m_design.width());
    QVERIFY2(!drawn.picture.isNull(), qPrintable(drawn.error));
    qint64 total = 0;
    int unlike = 0;
    for (int y = 0; y < m_design.height(); ++y) {
        for (int x = 0; x < m_design.width(); ++x) {
            const int differs = channelDifference(drawn.picture.pixel(x, y), m_design.pixel(x, y));
            total += differs;
            if (differs > 80)
                ++unlike;
        }
    }
    const double mean = double(total) / (m_design.width() * m_design.height());
    const QString figures = QStringLiteral("mean difference %1, %2 pixels unlike").arg(mean).arg(unlike);
    QVERIFY2(mean <= 3.0, qPrintable(figures));
    QVERIFY2(unlike <= 16, qPrintable(figures));
}

void tst_AppIcons::windowsIconHoldsEverySize()
{
    QFile file(iconFilePath(QStringLiteral("tavrel.ico")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QBuffer buffer;
    buffer.setData(file.readAll());
    QImageReader reader(&buffer, "ico");
    const QList<int> sizes = iconSizes();
    QCOMPARE(reader.imageCount(), sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage picture = reader.read();
        const QImage kept(iconFilePath(QStringLiteral("tavrel-%1.png").arg(sizes[i])));
        const QString differs = difference(picture, kept);
        QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("picture %1: %2").arg(i).arg(differs)));
    }
}

QTEST_GUILESS_MAIN(tst_AppIcons)
#include "tst_appicons.moc"

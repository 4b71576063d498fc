#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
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

QByteArray fileContent(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first differing pixel, for a failure message; empty when the pictures are alike.
QString difference(const QImage &actual, const QImage &expected)
{
    if (actual.size() != expected.size())
        return QStringLiteral("size %1 x %2, expected %3 x %4")
            .arg(actual.width()).arg(actual.height()).arg(expected.width()).arg(expected.height());
    const QImage a = actual.convertToFormat(QImage::Format_ARGB32);
    const QImage e = expected.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) != e.pixel(x, y))
                return QStringLiteral("pixel (%1, %2) is #%3, expected #%4")
                    .arg(x).arg(y).arg(a.pixel(x, y), 8, 16, QLatin1Char('0')).arg(e.pixel(x, y), 8, 16, QLatin1Char('0'));
        }
    }
    return {};
}

// Whether every channel of a shrunk pixel lies between the least and the most that the
// design's pixels under it hold: averaging may blend colours, never invent one.
bool blendsItsArea(const QImage &design, const QImage &picture, int x, int y)
{
    const int scale = design.width();
    const int left = x * scale / picture.width();
    const int right = ((x + 1) * scale + picture.width() - 1) / picture.width();
    const int top = y * scale / picture.height();
    const int bottom = ((y + 1) * scale + picture.height() - 1) / picture.height();
    const QRgb shown = picture.pixel(x, y);
    using Channel = int (*)(QRgb);
    for (const Channel channel : std::array<Channel, 4>{qRed, qGreen, qBlue, qAlpha}) {
        int least = 255;
        int most = 0;
        for (int sy = top; sy < bottom; ++sy) {
            for (int sx = left; sx < right; ++sx) {
                least = std::min(least, channel(design.pixel(sx, sy)));
                most = std::max(most, channel(design.pixel(sx, sy)));
            }
        }
        if (channel(shown) < least || channel(shown) > most)
            return false;
    }
    return true;
}

}

class tst_AppIcons : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void pictures_data();
    void pictures();
    void keptFilesAreDrawnFromTheDesign_data();
    void keptFilesAreDrawnFromTheDesign();
    void svgRendersTheDesign_data();
    void svgRendersTheDesign();
    void windowsIconHoldsEverySize();

private:
    QImage m_design;
};

void tst_AppIcons::initTestCase()
{
    m_design = QImage(QStringLiteral(TAVREL_ICON_DESIGN)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(m_design.size(), QSize(64, 64));
}

void tst_AppIcons::pictures_data()
{
    QTest::addColumn<int>("size");
    for (const int size : iconSizes())
        QTest::addRow("%d", size) << size;
}

void tst_AppIcons::pictures()
{
    QFETCH(int, size);
    const QImage picture = iconPicture(m_design, size);
    QCOMPARE(picture.size(), QSize(size, size));
    if (size >= m_design.width()) {
        // Grown by whole multiples: each pixel of the design becomes a square of one colour.
        QCOMPARE(size % m_design.width(), 0);
        const int scale = size / m_design.width();
        QImage expected(size, size, QImage::Format_ARGB32);
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x)
                expected.setPixel(x, y, m_design.pixel(x / scale, y / scale));
        }
        QVERIFY2(difference(picture, expected).isEmpty(), qPrintable(difference(picture, expected)));
        return;
    }
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x)
            QVERIFY2(blendsItsArea(m_design, picture, x, y), qPrintable(QStringLiteral("pixel (%1, %2)").arg(x).arg(y)));
    }
}

void tst_AppIcons::keptFilesAreDrawnFromTheDesign_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("size");
    for (const int size : iconSizes())
        QTest::addRow("%d", size) << QStringLiteral("tavrel-%1.png").arg(size) << size;
}

// The files in resources/icons/ are installed as they are; after a change to the design
// the update-icons target draws them again.
void tst_AppIcons::keptFilesAreDrawnFromTheDesign()
{
    QFETCH(QString, name);
    QFETCH(int, size);
    const QImage kept(iconFilePath(name));
    QVERIFY2(!kept.isNull(), qPrintable(iconFilePath(name)));
    const QString differs = difference(kept, iconPicture(m_design, size));
    QVERIFY2(differs.isEmpty(), qPrintable(name + QStringLiteral(": ") + differs + QStringLiteral("; run the update-icons target")));
}

void tst_AppIcons::svgRendersTheDesign_data()
{
    QTest::addColumn<int>("size");
    QTest::newRow("as designed") << 64;
    QTest::newRow("four times as large") << 256;
}

// Rendered by librsvg, as the desktops that draw hicolor SVG icons do.
void tst_AppIcons::svgRendersTheDesign()
{
    QFETCH(int, size);
    QCOMPARE(fileContent(iconFilePath(QStringLiteral("tavrel.svg"))), iconSvg(m_design));

    const QString renderer = QStandardPaths::findExecutable(QStringLiteral("rsvg-convert"));
    QVERIFY2(!renderer.isEmpty(), "rsvg-convert (Debian package librsvg2-bin) is needed");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString rendered = dir.filePath(QStringLiteral("rendered.png"));
    QProcess process;
    process.start(renderer, {QStringLiteral("-w"), QString::number(size), QStringLiteral("-h"), QString::number(size),
                             QStringLiteral("-o"), rendered, iconFilePath(QStringLiteral("tavrel.svg"))});
    QVERIFY(process.waitForFinished(30'000));
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, process.readAllStandardError().constData());
    const QString differs = difference(QImage(rendered), iconPicture(m_design, size));
    QVERIFY2(differs.isEmpty(), qPrintable(differs));
}

void tst_AppIcons::windowsIconHoldsEverySize()
{
    const QByteArray kept = fileContent(iconFilePath(QStringLiteral("tavrel.ico")));
    QBuffer buffer;
    buffer.setData(kept);
    QImageReader reader(&buffer, "ico");
    QList<int> sizes = iconSizes();
    QCOMPARE(reader.imageCount(), sizes.size());
    for (int i = 0; i < sizes.size(); ++i) {
        QVERIFY(reader.jumpToImage(i));
        const QImage picture = reader.read();
        const QString differs = difference(picture, iconPicture(m_design, sizes[i]));
        QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("picture %1: %2").arg(i).arg(differs)));
    }
}

QTEST_GUILESS_MAIN(tst_AppIcons)
#include "tst_appicons.moc"

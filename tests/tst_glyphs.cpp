#include "treeglyphs.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

// The tree glyphs at both sizes against their description: a one-pixel outline in the
// glyph's colour along the edge of a transparent cell, round a black stick figure
// whose round head has a 3 x 3 centre in the same colour.
class tst_Glyphs : public QObject
{
    Q_OBJECT

private slots:
    void drawing_data();
    void drawing();
    void iconPicksTheSizeForTheScreen_data();
    void iconPicksTheSizeForTheScreen();
};

namespace {

const QColor Colours[] = {QColor(255, 0, 0), QColor(0, 128, 255), QColor(0, 255, 0)};

bool isBlack(QRgb pixel)
{
    return qAlpha(pixel) == 255 && (pixel & 0xffffff) == 0;
}

// How many black pixels are reached from the first one, through their eight neighbours.
int connectedBlack(const QImage &image)
{
    QList<QPoint> todo;
    QImage seen(image.size(), QImage::Format_Mono);
    seen.fill(0);
    for (int y = 0; y < image.height() && todo.isEmpty(); ++y) {
        for (int x = 0; x < image.width() && todo.isEmpty(); ++x) {
            if (isBlack(image.pixel(x, y)))
                todo.append({x, y});
        }
    }
    int count = 0;
    while (!todo.isEmpty()) {
        const QPoint at = todo.takeLast();
        if (!image.rect().contains(at) || seen.pixelIndex(at) || !isBlack(image.pixel(at)))
            continue;
        seen.setPixel(at, 1);
        ++count;
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx)
                todo.append(at + QPoint(dx, dy));
        }
    }
    return count;
}

}

void tst_Glyphs::drawing_data()
{
    QTest::addColumn<int>("glyph");
    QTest::addColumn<int>("size");
    const char *const names[] = {"selected, red", "below the top level, azure", "top level, green"};
    for (int glyph = 0; glyph < 3; ++glyph) {
        for (int size : {16, 32})
            QTest::addRow("%s, %d", names[glyph], size) << glyph << size;
    }
}

void tst_Glyphs::drawing()
{
    QFETCH(int, glyph);
    QFETCH(int, size);
    const QImage image = QImage(glyphFiles(glyph).at(size == 16 ? 0 : 1)).convertToFormat(QImage::Format_ARGB32);
    QCOMPARE(image.size(), QSize(size, size));
    const QRgb colour = Colours[glyph].rgba();

    int black = 0;
    int transparent = 0;
    QRect centre;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const QRgb pixel = image.pixel(x, y);
            const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            if (edge) {
                QCOMPARE(pixel, colour);
            } else if (pixel == colour) {
                centre |= QRect(x, y, 1, 1);
            } else if (isBlack(pixel)) {
                ++black;
            } else {
                QCOMPARE(qAlpha(pixel), 0);
                ++transparent;
            }
        }
    }
    // Inside the outline the colour is the head's centre alone, ringed in black.
    QCOMPARE(centre.size(), QSize(3, 3));
    for (int y = centre.top(); y <= centre.bottom(); ++y) {
        for (int x = centre.left(); x <= centre.right(); ++x)
            QCOMPARE(image.pixel(x, y), colour);
    }
    for (QPoint beside : {QPoint(centre.left() - 1, centre.center().y()), QPoint(centre.right() + 1, centre.center().y()),
                          QPoint(centre.center().x(), centre.top() - 1), QPoint(centre.center().x(), centre.bottom() + 1)})
        QVERIFY(isBlack(image.pixel(beside)));
    // A figure of strokes in one piece, on a mostly transparent background.
    QVERIFY(black >= size);
    QCOMPARE(connectedBlack(image), black);
    QVERIFY(transparent > black * 2);
}

void tst_Glyphs::iconPicksTheSizeForTheScreen_data()
{
    QTest::addColumn<qreal>("scale");
    QTest::addColumn<int>("file");
    QTest::newRow("scale 1") << 1.0 << 0;
    QTest::newRow("scale 2") << 2.0 << 1;
}

void tst_Glyphs::iconPicksTheSizeForTheScreen()
{
    QFETCH(qreal, scale);
    QFETCH(int, file);
    const QList<QIcon> glyphs = smallGlyphs();
    QCOMPARE(glyphs.size(), 3);
    for (int glyph = 0; glyph < 3; ++glyph) {
        const QImage drawn = glyphs[glyph].pixmap(QSize(16, 16), scale).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage expected = QImage(glyphFiles(glyph).at(file)).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(drawn.size(), expected.size());
        // Drawn as it is, not scaled from the other size.
        QVERIFY(drawn == expected);
    }
}

QTEST_MAIN(tst_Glyphs)
#include "tst_glyphs.moc"

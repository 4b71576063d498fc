/*
 * Produces numbered test frames that depend only on the frame size, the seed and the frame number.
 * The constructor does the costly part once, building a noise-textured ground larger than the
 * frame. Each call of frame() then cuts a window out of that ground and paints sky, balls and a
 * captioned sign over it, in that order, so later items cover earlier ones. Nothing is carried
 * from one frame to the next, so frames can be asked for in any order.
 */
#include "movingscene.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace {

// How far the camera travels over the ground, in frame widths and heights.
constexpr double PanReach = 0.25;

// Value noise summed over octaves, amplitude falling with the cell size a little
// slower than in natural pictures, so that there is texture to the finest detail.
std::vector<float> fractalNoise(QSize size, int coarsestCell, std::mt19937 &random)
{
    const int width = size.width(), height = size.height();
    std::vector<float> sum(size_t(width) * height, 0.0f);
    std::uniform_real_distribution<float> value(-0.5f, 0.5f);
    float amplitude = 1.0f;
    // Each pass halves the cell and adds a finer layer: a coarsest cell of 16 gives five, with
    // cells 16, 8, 4, 2 and 1. The falling amplitudes keep the sum within about 1.67 of zero.
    for (int cell = coarsestCell; cell >= 1; cell /= 2, amplitude *= 0.7f) {
        // Random values at the corners of the cells, blended bilinearly in between.
        const int gridWidth = width / cell + 2, gridHeight = height / cell + 2;
        // One extra column and row hold the far corners of the last cell. For width 100 and cell
        // 16 the last pixel lies in cell 6 and reads corner 7, so 8 columns are needed.
        std::vector<float> grid(size_t(gridWidth) * gridHeight);
        for (float &v : grid)
            v = amplitude * value(random);
        for (int y = 0; y < height; ++y) {
            const int gy = y / cell;
            const float fy = float(y % cell) / cell;
            const float *above = grid.data() + size_t(gy) * gridWidth;
            const float *below = above + gridWidth;
            float *out = sum.data() + size_t(y) * width;
            for (int gx = 0, x = 0; x < width; ++gx) {
                const float left = above[gx] + (below[gx] - above[gx]) * fy;
                const float right = above[gx + 1] + (below[gx + 1] - above[gx + 1]) * fy;
                const float step = (right - left) / cell;
                for (int k = 0; k < cell && x < width; ++k, ++x)
                    out[x] += left + step * k;
            }
        }
    }
    return sum;
}

QRgb mix(QRgb a, QRgb b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    return qRgb(int(qRed(a) + (qRed(b) - qRed(a)) * t), int(qGreen(a) + (qGreen(b) - qGreen(a)) * t),
                int(qBlue(a) + (qBlue(b) - qBlue(a)) * t));
}

// Ground of grass, earth and stone: the colour follows coarse noise, the brightness fine noise.
QImage makeGround(QSize size, quint32 seed)
{
    std::mt19937 random(seed);
    const int coarse = std::max(16, size.height() / 4);
    // Both calls draw from the same generator, so swapping them or adding a draw before them
    // changes the picture that a seed gives.
    const std::vector<float> region = fractalNoise(size, coarse, random);
    const std::vector<float> detail = fractalNoise(size, coarse / 4, random);
    const QRgb grass = qRgb(70, 120, 40), earth = qRgb(130, 95, 60), stone = qRgb(150, 150, 140);
    QImage ground(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(ground.scanLine(y));
        const size_t row = size_t(y) * size.width();
        for (int x = 0; x < size.width(); ++x) {
            const float r = region[row + x];
            // The two blends meet at earth when r is 0, so no seam shows. At r = -0.2 the weight
            // is 0.4, giving a red of about 94 between 70 and 130; beyond a third either way mix()
            // clamps to pure grass or stone.
            const QRgb base = r < 0 ? mix(grass, earth, r * 3 + 1) : mix(earth, stone, r * 3);
            const float light = std::clamp(1.0f + 0.9f * detail[row + x], 0.2f, 1.8f);
            line[x] = qRgb(std::min(255, int(qRed(base) * light)), std::min(255, int(qGreen(base) * light)),
                           std::min(255, int(qBlue(base) * light)));
        }
    }
    return ground;
}

}

MovingScene::MovingScene(QSize frameSize, quint32 seed)
    : m_size(frameSize)
    , m_ground(makeGround(QSize(int(frameSize.width() * (1 + PanReach)) + 1, int(frameSize.height() * (1 + PanReach)) + 1), seed))
{
}

QImage MovingScene::frame(int number) const
{
    const double t = number / 25.0;
    const int w = m_size.width(), h = m_size.height();
    // The camera drifts along an ellipse, so the sequence can run any length.
    const int panX = int(std::lround(w * PanReach * (0.5 + 0.5 * std::sin(t * 0.7))));
    const int panY = int(std::lround(h * PanReach * (0.5 + 0.5 * std::cos(t * 0.5))));
    // copy() gives the frame its own pixels, so painting on it leaves the shared ground unchanged.
    QImage picture = m_ground.copy(panX, panY, w, h);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Sky band at the top: a smooth gradient, the kind of area JPEG makes cheap.
    QLinearGradient sky(0, 0, 0, h * 0.3);
    sky.setColorAt(0, QColor(90, 140, 220));
    sky.setColorAt(1, QColor(200, 220, 240));
    // The band's lower edge rises by a fifth of the vertical pan, so it seems further away than
    // the ground: at height 1080 it moves between 324 and 270.
    painter.fillRect(QRectF(0, 0, w, h * 0.3 - panY * 0.2), sky);

    for (int i = 0; i < 4; ++i) {
        // Speed, starting phase and radius all depend on i, so the balls drift apart and cross;
        // the radius grows from 5% to 12.5% of the frame height.
        const double phase = t * (0.9 + 0.3 * i) + i * 1.7;
        const QPointF centre(w * (0.5 + 0.4 * std::sin(phase)), h * (0.55 + 0.35 * std::sin(phase * 1.3 + i)));
        const double radius = h * (0.05 + 0.025 * i);
        QRadialGradient ball(centre - QPointF(radius / 3, radius / 3), radius * 1.2);
        ball.setColorAt(0, QColor::fromHsv((i * 80) % 360, 60, 255));
        ball.setColorAt(1, QColor::fromHsv((i * 80) % 360, 230, 120));
        painter.setBrush(ball);
        painter.drawEllipse(centre, radius, radius);
    }

    const QRectF sign(w * (0.1 + 0.05 * std::sin(t)), h * 0.72, w * 0.35, h * 0.12);
    painter.setBrush(QColor(250, 250, 245));
    painter.drawRect(sign);
    // Shapes are drawn without a pen to avoid outlines, but text is drawn with the pen, so it has
    // to be set here.
    painter.setPen(QColor(20, 20, 60));
    QFont font = painter.font();
    font.setPixelSize(std::max(8, int(sign.height() * 0.45)));
    painter.setFont(font);
    // Frame 250 reads "Lap 3  10.00 s", as laps count 100 frames from 1 and time runs at 25 frames
    // a second.
    painter.drawText(sign, Qt::AlignCenter, QStringLiteral("Lap %1  %2 s").arg(number / 100 + 1).arg(t, 0, 'f', 2));
    painter.end();
    return picture;
}

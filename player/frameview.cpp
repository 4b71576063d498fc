#include "frameview.h"

#include <QPainter>

#include <cmath>

FrameView::FrameView(QWidget *parent)
    : QWidget(parent)
{
    // Every pixel is painted from the picture, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void FrameView::clearToBlack()
{
    m_shown = QImage(size(), QImage::Format_RGB32);
    QPainter painter(&m_shown);
    painter.fillRect(QRect(0, 0, 1000, 1000), Qt::black);
    painter.end();
    update();
}

void FrameView::showBackPicture()
{
    const QSize size = coverSize();
    if (m_shown.size() != size || m_shown.format() != QImage::Format_RGB32)
        m_shown = QImage(size, QImage::Format_RGB32);
    m_shown.setDevicePixelRatio(devicePixelRatioF());
    m_stretcher.stretch(m_back, m_shown);
    update();
}

QSize FrameView::coverSize() const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

void FrameView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_shown.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    // Only a display resized since the last frame scales here.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_shown);
}

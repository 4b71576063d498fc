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
    m_front = QImage(size(), QImage::Format_RGB32);
    QPainter painter(&m_front);
    painter.fillRect(QRect(0, 0, 1000, 1000), Qt::black);
    painter.end();
    update();
}

void FrameView::showBackPicture()
{
    m_front.swap(m_back);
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
    if (m_front.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_front);
}

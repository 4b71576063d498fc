#include "frameview.h"

#include <QEvent>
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
    painter.fillRect(m_shown.rect(), Qt::black);
    painter.end();
    update();
}

void FrameView::showFrame(const QImage &picture)
{
    m_shown = picture;
    update();
}

QSize FrameView::coverSize() const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

bool FrameView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Resize || event->type() == QEvent::ScreenChangeInternal) {
        const QSize cover = coverSize();
        if (cover != m_cover) {
            m_cover = cover;
            emit coverSizeChanged(cover);
        }
    }
    return handled;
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

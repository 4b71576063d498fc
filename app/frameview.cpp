#include "frameview.h"

#include "framesurface.h"

#include <QEvent>
#include <QPainter>
#include <QWindow>

#include <cmath>
#include <functional>
#include <utility>

namespace {

// A native window that Qt neither paints nor flushes its buffer over: its paint events
// say what to put on it again.
class SurfaceWindow : public QWidget
{
public:
    SurfaceWindow(QWidget *parent, std::function<void()> created, std::function<void()> repaint)
        : QWidget(parent)
        , m_created(std::move(created))
        , m_repaint(std::move(repaint))
    {
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_PaintOnScreen);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    QPaintEngine *paintEngine() const override { return nullptr; }

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::WinIdChange && internalWinId())
            m_created();
        return QWidget::event(event);
    }
    void paintEvent(QPaintEvent *) override { m_repaint(); }

private:
    std::function<void()> m_created;
    std::function<void()> m_repaint;
};

}

FrameView::FrameView(const std::shared_ptr<SharedPictures> &pictures, QWidget *parent)
    : QWidget(parent)
{
    // Every pixel is painted from the picture, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    if (FrameSurface::available(pictures)) {
        m_window = new SurfaceWindow(this, [this] { m_surface->windowCreated(); }, [this] { m_surface->present(onSurface()); });
        m_surface = FrameSurface::create(m_window, pictures);
    }
}

FrameView::~FrameView()
{
    // The window goes before the surface that its events would reach.
    delete m_window;
}

void FrameView::clearToBlack()
{
    m_shown = QImage(size(), QImage::Format_RGB32);
    m_shown.fill(Qt::black);
    m_fitted = QImage();
    present();
}

void FrameView::showFrame(const QImage &picture)
{
    m_shown = picture;
    m_fitted = QImage();
    present();
}

void FrameView::present()
{
    // The surface puts a frame on screen at once: there is nothing to paint for Qt.
    if (!m_window)
        update();
    else if (m_window->isVisible() && m_window->windowHandle() && m_window->windowHandle()->isExposed())
        m_surface->present(onSurface());
    else
        m_window->update();
}

QSize FrameView::coverSize() const
{
    const qreal ratio = devicePixelRatioF();
    return QSize(int(std::ceil(width() * ratio)), int(std::ceil(height() * ratio)));
}

bool FrameView::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    if (m_window && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show))
        watchAround();
    if (m_window && (event->type() == QEvent::Resize || event->type() == QEvent::Move || event->type() == QEvent::ParentChange))
        placeSurface();
    if (event->type() == QEvent::Resize || event->type() == QEvent::ScreenChangeInternal) {
        const QSize cover = coverSize();
        if (cover != m_cover) {
            m_cover = cover;
            m_fitted = QImage();
            emit coverSizeChanged(cover);
        }
    }
    return handled;
}

QImage FrameView::fitted()
{
    const QSize cover = coverSize();
    if (!m_shown.isNull() && m_shown.size() == cover)
        return m_shown;
    if (m_fitted.isNull()) {
        m_fitted = QImage(cover, QImage::Format_RGB32);
        m_fitted.setDevicePixelRatio(devicePixelRatioF());
        QPainter painter(&m_fitted);
        if (m_shown.isNull()) {
            painter.fillRect(rect(), palette().window());
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(rect(), m_shown);
        }
    }
    return m_fitted;
}

bool FrameView::eventFilter(QObject *, QEvent *event)
{
    if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
        placeSurface();
    return false;
}

QRect FrameView::shownPart() const
{
    QRect part = rect();
    for (const QWidget *around = parentWidget(); around; around = around->isWindow() ? nullptr : around->parentWidget())
        part &= QRect(mapFrom(around, QPoint(0, 0)), around->size());
    return part;
}

void FrameView::watchAround()
{
    // Once each, also when the display has been moved to other widgets.
    for (QWidget *around = parentWidget(); around; around = around->isWindow() ? nullptr : around->parentWidget()) {
        around->removeEventFilter(this);
        around->installEventFilter(this);
    }
}

void FrameView::placeSurface()
{
    const QRect part = shownPart();
    if (part == m_window->geometry())
        return;
    m_window->setGeometry(part);
    m_window->setVisible(!part.isEmpty());
    present();
}

QImage FrameView::onSurface()
{
    const QImage picture = fitted();
    const QRect part = shownPart();
    if (part == rect())
        return picture;
    // Only on a screen too small for the window: the part on show, copied.
    const qreal ratio = devicePixelRatioF();
    return picture.copy(QRect(QPoint(int(part.x() * ratio), int(part.y() * ratio)),
                              QSize(int(std::ceil(part.width() * ratio)), int(std::ceil(part.height() * ratio)))));
}

void FrameView::paintEvent(QPaintEvent *)
{
    // The surface's window covers all of the display.
    if (m_window)
        return;
    QPainter painter(this);
    if (m_shown.isNull()) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    // Only a display resized since the last frame scales here.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), m_shown);
}

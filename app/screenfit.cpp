/*
 * Places a window within its screen's available area and keeps its minimum size within what that
 * area holds. The first fit may run before the native window exists; once there is one, fit starts
 * watching it, and its first exposure triggers another fit with the frame margins known by then. A
 * later change of screen only sets the minimum size anew.
 */
#include "screenfit.h"

#include "framemargins.h"
#include "windowlog.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

QRect fittedClientGeometry(QSize laidOut, QMargins frame, QRect available)
{
    const QSize around(frame.left() + frame.right(), frame.top() + frame.bottom());
    // With 1029 x 702 laid out, a frame of 8 left, right and below and 31 above, and 1024 x 768
    // available from 0,0, the client becomes 1008 x 702. The frame then measures 1024 x 741, its
    // corner is 0,13 and the client starts at 8,44.
    const QSize client = laidOut.boundedTo(available.size() - around).expandedTo(QSize(1, 1));
    const QSize outer = client + around;
    const QPoint corner(available.left() + std::max(0, (available.width() - outer.width()) / 2),
                        available.top() + std::max(0, (available.height() - outer.height()) / 2));
    return QRect(corner + QPoint(frame.left(), frame.top()), client);
}

ScreenFit::ScreenFit(QWidget *window, std::function<QSize()> laidOut, QSize spare)
    : QObject(window)
    , m_window(window)
    , m_laidOut(std::move(laidOut))
    , m_spare(spare)
{
}

void ScreenFit::fit()
{
    if (m_window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized))
        return;
    const QScreen *screen = m_window->screen();
    if (!screen)
        return;
    QWindow *handle = m_window->windowHandle();
    // There is no handle until the native window is made, so an earlier fit skips this. The flag
    // keeps later fits from connecting a second time.
    if (handle && !m_watching) {
        m_watching = true;
        handle->installEventFilter(this);
        connect(handle, &QWindow::screenChanged, this, [this](QScreen *now) {
            if (now)
                keepWholeOn(now->availableGeometry());
        });
    }
    const QMargins around = frame();
    const QRect client = fittedClientGeometry(m_laidOut(), around, screen->availableGeometry());
    // Goes before the new geometry: an old, larger minimum would keep the window from shrinking to
    // it.
    keepWholeOn(screen->availableGeometry());
    if (client == m_window->geometry())
        return;
    if (m_window->testAttribute(Qt::WA_WState_Created)) {
        m_window->setGeometry(client);
    } else {
        // Not yet made, the window has no frame: the position given is the frame's, which
        // a window manager on X11 then places there, whatever frame it draws.
        m_window->resize(client.size());
        m_window->move(client.topLeft() - QPoint(around.left(), around.top()));
    }
}

bool ScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    auto *handle = qobject_cast<QWindow *>(watched);
    if (event->type() == QEvent::Expose && handle && handle->isExposed()) {
        // Only the first exposure counts. With the filter gone, a window the user has moved is not
        // put back when it is exposed again.
        handle->removeEventFilter(this);
        fit();
        const auto text = [](QRect area) {
            return QStringLiteral("%1,%2 %3x%4").arg(area.x()).arg(area.y()).arg(area.width()).arg(area.height());
        };
        const QRect client = m_window->geometry();
        qCInfo(lcWindow).noquote() << "placed: frame" << text(client.marginsAdded(frame())) + QStringLiteral(", client")
                                   << text(client) + QStringLiteral(", available") << text(m_window->screen()->availableGeometry())
                                          + QStringLiteral(", scale") << m_window->devicePixelRatioF();
    }
    return false;
}

QMargins ScreenFit::frame() const
{
    return shownFrameMargins(m_window);
}

void ScreenFit::keepWholeOn(QRect available)
{
    const QSize room = fittedClientGeometry(m_laidOut(), frame(), available).size();
    m_window->setMinimumSize((m_laidOut() - m_spare).boundedTo(room));
}

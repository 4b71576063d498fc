#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

#include <functional>

class QWidget;

// Where a window goes on its screen: the client area's geometry for a window laid out at
// `laidOut`, with `frame` around it, in the screen's `available` area. Where the area holds
// the framed window, it keeps its size and its frame is centred; where it does not, the
// frame takes the area's width or height, or both, and stays inside it, title bar and all.
QRect fittedClientGeometry(QSize laidOut, QMargins frame, QRect available);

// Keeps a top-level window inside the available area of the screen it opens on. It is
// fitted before it is first shown, as it is shown and once it is on the screen: only then
// do a window manager on X11 and Qt's decoration on Wayland say how large its frame is. Its
// smallest size is the laid-out size less `spare`, or what the area holds.
class ScreenFit : public QObject
{
    Q_OBJECT

public:
    // `laidOut` gives the client size as laid out, asked afresh each time: the menu bar may
    // take another font once the window is on its screen.
    ScreenFit(QWidget *window, std::function<QSize()> laidOut, QSize spare);

    // Places the window; nothing is done while it is maximised, full screen or minimised,
    // nor where it already stands where it belongs.
    void fit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QMargins frame() const;
    void keepWholeOn(QRect available);

    QWidget *m_window;
    std::function<QSize()> m_laidOut;
    QSize m_spare;
    bool m_watching = false;
};

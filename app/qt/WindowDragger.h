#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>

class QMouseEvent;
class QWidget;
class QWindow;

namespace wavelory::qt {

// Lets the user move a window without a title bar by pressing the left
// mouse button anywhere on its free area (controls keep their own clicks),
// and resize it from a thin band along its edges and corners. The window
// manager moves and resizes where it can; otherwise the window follows the
// mouse itself.
class WindowDragger final : public QObject {
public:
    explicit WindowDragger(QWidget* window);

    // How far in from an edge a press resizes, and how far along an edge
    // from a corner it resizes both ways.
    static constexpr int kEdgeBand = 6;
    static constexpr int kCornerLength = 16;

    // The edges a press at `pos` (window coordinates) would resize: none
    // where the window cannot be resized, as when maximised.
    Qt::Edges edgesAt(const QPoint& pos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool moveEvent(QEvent* event);
    // Presses, moves and releases anywhere over the window, whichever
    // control is under the mouse, so the edges work above them too.
    bool resizeEvent(QEvent* event);
    void followResize(const QMouseEvent& move);
    void showEdgeCursor(Qt::Edges edges);

    QWidget* window_;
    QPointer<QWindow> handle_;
    // The press that may become a move, where it was on the screen and
    // relative to the window; dragging while the platform does not move the
    // window itself.
    bool pressed_ = false;
    QPoint pressAt_;
    QPoint grabOffset_;
    bool dragging_ = false;
    // A resize the window does itself, where the platform does not: the
    // edges held, the geometry and the mouse when it began.
    Qt::Edges resizing_;
    QRect resizeStart_;
    QPoint resizeGrab_;
    bool edgeCursor_ = false;
};

} // namespace wavelory::qt

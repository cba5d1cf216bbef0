#pragma once

#include <QObject>
#include <QPoint>

class QWidget;

namespace wavelory::qt {

// Lets the user move a window without a title bar by pressing the left
// mouse button anywhere on its free area (controls keep their own clicks).
class WindowDragger final : public QObject {
public:
    explicit WindowDragger(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    // Where the press was, relative to the window, while the platform does
    // not move the window itself.
    QPoint grabOffset_;
    bool dragging_ = false;
};

} // namespace wavelory::qt

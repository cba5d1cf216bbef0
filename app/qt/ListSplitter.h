#pragma once

#include <QWidget>

namespace wavelory::qt {

// The gap between the two lists, dragged to give one list the room of the
// other. It only reports where it is dragged to; the window lays out.
class ListSplitter final : public QWidget {
    Q_OBJECT

public:
    explicit ListSplitter(QWidget* parent = nullptr);

signals:
    // The middle of the gap is wanted at `y`, in the parent's coordinates.
    void dragged(int y);
    // The drag ended: the place is worth remembering.
    void released();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Where in the gap the mouse took hold of it.
    int grip_ = -1;
};

} // namespace wavelory::qt

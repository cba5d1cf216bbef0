/*
 * Gives the progress windows a border, a progress-bar range and a centred place over their owner.
 */
#include "app/qt/ProgressWindowParts.h"

#include <QFrame>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <climits>

namespace wavelory::qt {

void AddBorder(QWidget& window)
{
    auto* border = new QFrame(&window);
    border->setFrameStyle(QFrame::Box | QFrame::Plain);
    border->setLineWidth(1);
    border->setGeometry(window.rect());
    border->setAttribute(Qt::WA_TransparentForMouseEvents);
}

int BarRange(std::size_t count)
{
    // Clamped below at 1, so a count of 0 becomes one step, and above at INT_MAX, since the bar's
    // range is an int.
    return static_cast<int>(std::clamp<std::size_t>(count, 1, INT_MAX));
}

void ShowCentred(QWidget& window, QWidget* owner)
{
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    QRect area;
    // A hidden owner gives no useful place, so the primary screen's free area is used; with
    // neither, the area stays an empty rect.
    if (ownerWindow && ownerWindow->isVisible())
        area = ownerWindow->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect frame(QPoint(), window.size());
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
    if (ownerWindow && ownerWindow->windowHandle()) {
        // winId makes the native window exist, so that windowHandle() is not null when the
        // transient parent is set.
        window.winId();
        window.windowHandle()->setTransientParent(ownerWindow->windowHandle());
    }
    window.show();
}

} // namespace wavelory::qt

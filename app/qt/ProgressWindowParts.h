#pragma once

#include <cstddef>

class QWidget;

// What the two progress windows share: their frame, their bars' ranges and
// their place on the screen.
namespace wavelory::qt {

// Without a title bar the window needs a line around it to stand out.
void AddBorder(QWidget& window);
// A progress bar turns into a busy indicator over an empty range, so an
// empty range becomes one step.
int BarRange(std::size_t count);
// Shows the window centred over its owner and kept above it. The window is
// not the owner's child: the owner disables itself during the work, and
// that would disable Cancel too.
void ShowCentred(QWidget& window, QWidget* owner);

} // namespace wavelory::qt

#pragma once

#include <QDialog>
#include <cstddef>

class QLabel;
class QProgressBar;
class QPushButton;

namespace wavelory::qt {

// A window of long work without a title bar: Cancel only asks the work to
// stop, Enter and Escape do nothing, and a close by the user cancels and
// hides it. The work that made it closes and destroys it.
class WorkWindow : public QDialog {
    Q_OBJECT

public:
    bool cancelRequested() const { return cancelRequested_; }
    QPushButton& cancelButton() const { return *cancel_; }

protected:
    // A window of `width` x `height` dialog units, framed, with Cancel at
    // `cancelX`, `cancelY` (50 x 16 units).
    WorkWindow(int width, int height, int cancelX, int cancelY);

    QLabel* addCaption(const char* name, int x, int y, int width);
    QProgressBar* addBar(const char* name, int x, int y, int width);

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QPushButton* cancel_;
    bool cancelRequested_ = false;
};

// Moves a bar without painting it at once: the toolkit's bar repaints on
// every visible change, which made a batch of a thousand small movies
// spend most of its time painting. The bar shows its place at the next
// pump, like every other change of the window.
void MoveBar(QProgressBar& bar, int value);
// A progress bar turns into a busy indicator over an empty range, so an
// empty range becomes one step.
int BarRange(std::size_t count);
// Shows the window centred over its owner and kept above it. The window is
// not the owner's child: the owner disables itself during the work, and
// that would disable Cancel too.
void ShowCentred(QWidget& window, QWidget* owner);

} // namespace wavelory::qt

#include "app/qt/WorkWindow.h"

#include "app/Texts.h"
#include "app/qt/DialogUnits.h"
#include "app/qt/QtText.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>
#include <algorithm>
#include <climits>

namespace wavelory::qt {

WorkWindow::WorkWindow(int width, int height, int cancelX, int cancelY)
    : QDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint)
{
    setWindowTitle(FromUtf8(texts::kAppTitle));
    setFixedSize(DialogUnits(0, 0, width, height).size());

    // Without a title bar the window needs a line around it to stand out.
    auto* border = new QFrame(this);
    border->setFrameStyle(QFrame::Box | QFrame::Plain);
    border->setLineWidth(1);
    border->setGeometry(rect());
    border->setAttribute(Qt::WA_TransparentForMouseEvents);

    cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("cancelButton"));
    cancel_->setGeometry(DialogUnits(cancelX, cancelY, 50, 16));
    // Enter on the focused button must not cancel either.
    cancel_->setAutoDefault(false);
    connect(cancel_, &QPushButton::clicked, this, [this] { cancelRequested_ = true; });
}

QLabel* WorkWindow::addCaption(const char* name, int x, int y, int width)
{
    auto* caption = new QLabel(this);
    caption->setObjectName(QLatin1String(name));
    caption->setTextFormat(Qt::PlainText);
    caption->setGeometry(DialogUnits(x, y, width, 9));
    return caption;
}

QProgressBar* WorkWindow::addBar(const char* name, int x, int y, int width)
{
    auto* bar = new QProgressBar(this);
    bar->setObjectName(QLatin1String(name));
    bar->setTextVisible(false);
    bar->setGeometry(DialogUnits(x, y, width, 14));
    MoveBar(*bar, 0);
    return bar;
}

void WorkWindow::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void WorkWindow::closeEvent(QCloseEvent* event)
{
    // The work is told to stop and ends the window when it has; until then
    // the window only hides.
    cancelRequested_ = true;
    event->accept();
}

void WorkWindow::reject()
{
    // The window belongs to the work, which closes it.
}

void MoveBar(QProgressBar& bar, int value)
{
    // Painting is off while the value changes; turning it back on asks for
    // a paint in the ordinary way.
    bar.setUpdatesEnabled(false);
    bar.setValue(value);
    bar.setUpdatesEnabled(true);
}

int BarRange(std::size_t count)
{
    return static_cast<int>(std::clamp<std::size_t>(count, 1, INT_MAX));
}

void ShowCentred(QWidget& window, QWidget* owner)
{
    QWidget* ownerWindow = owner ? owner->window() : nullptr;
    QRect area;
    if (ownerWindow && ownerWindow->isVisible())
        area = ownerWindow->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    QRect frame(QPoint(), window.size());
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
    if (ownerWindow && ownerWindow->windowHandle()) {
        window.winId();
        window.windowHandle()->setTransientParent(ownerWindow->windowHandle());
    }
    window.show();
}

} // namespace wavelory::qt

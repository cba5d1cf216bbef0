/*
 * Shows a text in a read-only view that never wraps, with a Close button, and sizes the dialog
 * from that text. The text decides the size: its widest line and its line count, within fixed
 * least and most amounts and within the primary screen.
 */
#include "app/qt/DetailsDialog.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

namespace wavelory::qt {

namespace {

// Lines shown without scrolling at most, and at least.
constexpr int kMostLines = 24;
constexpr int kLeastLines = 6;
// The least width, in average characters, so that a short text still opens at a readable width.
constexpr int kLeastColumns = 48;

} // namespace

DetailsDialog::DetailsDialog(const QString& title, const QString& text, QWidget* parent)
    : QDialog(parent)
    , text_(new QPlainTextEdit(this))
{
    setWindowTitle(title);
    text_->setObjectName(QStringLiteral("details"));
    text_->setReadOnly(true);
    text_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Read-only still selects with the mouse and the keyboard, for copying.
    text_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    text_->setPlainText(text);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(text_);
    column->addWidget(buttons);
    // Enter closes the dialog.
    buttons->button(QDialogButtonBox::Close)->setDefault(true);

    // As wide as the longest line and as tall as the lines, within reason.
    const QFontMetrics metrics(text_->font());
    const QStringList lines = text.split(QLatin1Char('\n'));
    int widest = metrics.averageCharWidth() * kLeastColumns;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Both frame edges, both document margins and a vertical scroll bar's width are reserved,
    // whether or not the bar shows; the same amount is added to the height.
    const int chrome = 2 * text_->frameWidth() +
        2 * static_cast<int>(text_->document()->documentMargin()) +
        text_->verticalScrollBar()->sizeHint().width();
    int width = widest + chrome;
    // For example, 3 lines show as 6 line heights, and 100 lines show as 24, with the rest reached
    // by scrolling.
    const int shownLines = std::clamp(static_cast<int>(lines.size()), kLeastLines, kMostLines);
    int height = metrics.lineSpacing() * shownLines + chrome;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // On a screen 1920 pixels wide the dialog is at most 1536 wide.
        width = std::min(width, available.width() * 4 / 5);
        height = std::min(height, available.height() * 3 / 5);
    }
    const QMargins margins = column->contentsMargins();
    // The layout margins, the spacing and the button row are added, so that the text area itself
    // gets the measured width and height.
    resize(width + margins.left() + margins.right(),
        height + column->spacing() + buttons->sizeHint().height() + margins.top() +
            margins.bottom());
    // Focus goes to the text, so that keyboard selection and copying work at once.
    text_->setFocus();
}

QString DetailsDialog::text() const
{
    return text_->toPlainText();
}

} // namespace wavelory::qt

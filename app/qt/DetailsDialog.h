#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace wavelory::qt {

// A window of details to read and copy: a text whose lines never wrap, so
// that no reason breaks in the middle (a long line scrolls), and Close. It
// opens as wide as its longest line, within the screen.
class DetailsDialog final : public QDialog {
    Q_OBJECT

public:
    DetailsDialog(const QString& title, const QString& text, QWidget* parent = nullptr);

    QString text() const;
    QPlainTextEdit& textView() const { return *text_; }

private:
    QPlainTextEdit* text_;
};

} // namespace wavelory::qt

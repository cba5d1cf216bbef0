#pragma once

#include "app/BatchSummary.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

namespace wavelory::qt {

// A bar in the main window that tells what the last batch came to, or why
// the desktop did not do what the window asked of it. It stays until its
// close button dismisses it; whatever it shows next takes the place of what
// it showed. Hidden at first; its owner places it, one line high.
class BatchSummaryBar final : public QFrame {
    Q_OBJECT

public:
    explicit BatchSummaryBar(QWidget* parent = nullptr);

    // The summary's line, with "Show folder" when an output is on disk and
    // "Details" when something failed, was damaged or cancelled, or the
    // batch stopped.
    void showSummary(const BatchSummary& summary);
    // A message alone, marked as a warning.
    void showMessage(const QString& text);

    // The summary shown, or nullptr while a message is.
    const BatchSummary* summary() const { return hasSummary_ ? &summary_ : nullptr; }
    // The whole line, however much of it the bar's width shows.
    const QString& text() const { return text_; }
    // The icon's name among the program's icons.
    const QString& iconName() const { return iconName_; }
    QPushButton& showFolderButton() const { return *showFolder_; }
    QPushButton& detailsButton() const { return *details_; }
    QToolButton& closeButton() const { return *close_; }

signals:
    void showFolderRequested();
    void detailsRequested();
    // After the close button hid the bar.
    void dismissed();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setIcon(const QString& name);
    void showText(const QString& text);
    // A line too long for the bar ends in "…", and shows whole in its
    // tooltip.
    void fitText();

    QLabel* icon_;
    QLabel* line_;
    QString text_;
    QPushButton* showFolder_;
    QPushButton* details_;
    QToolButton* close_;
    QString iconName_;
    BatchSummary summary_;
    bool hasSummary_ = false;
};

} // namespace wavelory::qt

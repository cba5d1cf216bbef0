#pragma once

#include "app/UserInterface.h"

#include <QDialog>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace wavelory::qt {

// The window of adding sources: one caption, one bar, and Cancel, which
// only asks the work to stop.
class AddingProgressDialog final : public QDialog {
    Q_OBJECT

public:
    explicit AddingProgressDialog(QWidget* parent = nullptr);

    void setCaption(const QString& caption);
    void setRange(std::size_t count);
    void step();
    bool cancelRequested() const { return cancelRequested_; }

    QString caption() const;
    const QProgressBar& bar() const { return *bar_; }
    QPushButton& cancelButton() const { return *cancel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLabel* caption_;
    QProgressBar* bar_;
    QPushButton* cancel_;
    bool cancelRequested_ = false;
};

// Source intake's view of the window.
class AddingProgressWindow final : public AddingProgress {
public:
    // An empty caption keeps the window's own.
    AddingProgressWindow(QWidget* owner, const QString& caption);
    ~AddingProgressWindow() override;

    void setCaption(const std::string& caption) override;
    void setRange(std::size_t count) override;
    void step() override;
    bool cancelRequested() const override;
    void close() override;

    AddingProgressDialog& dialog() { return *dialog_; }

private:
    std::unique_ptr<AddingProgressDialog> dialog_;
};

} // namespace wavelory::qt

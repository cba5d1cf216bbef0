#pragma once

#include "app/UserInterface.h"
#include "app/qt/WorkWindow.h"

#include <memory>

class QLabel;
class QProgressBar;

namespace wavelory::qt {

// The window of adding sources: one caption, one bar, and Cancel, which
// only asks the work to stop.
class AddingProgressDialog final : public WorkWindow {
    Q_OBJECT

public:
    AddingProgressDialog();

    void setCaption(const QString& caption);
    void setRange(std::size_t count);
    void step();

    QString caption() const;
    const QProgressBar& bar() const { return *bar_; }

private:
    QLabel* caption_;
    QProgressBar* bar_;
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

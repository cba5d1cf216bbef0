#pragma once

#include "app/StageProgress.h"
#include "app/UserInterface.h"

#include <QDialog>
#include <cstdint>
#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace wavelory::qt {

class WindowDragger;

// The window of a batch: the stage of the current file above, the batch
// below, and Cancel, which only asks the work to stop.
class ConversionProgressDialog final : public QDialog {
    Q_OBJECT

public:
    explicit ConversionProgressDialog(QWidget* parent = nullptr);

    void setStageCaption(const QString& caption);
    void beginStage(std::uint64_t total, const QString& caption);
    void reportPosition(std::uint64_t position);
    void setBatchRange(std::size_t count);
    void setBatchCaption(const QString& caption);
    void stepBatch();
    bool cancelRequested() const { return cancelRequested_; }

    QString stageCaption() const;
    const QProgressBar& stageBar() const { return *stageBar_; }
    QString batchCaption() const;
    const QProgressBar& batchBar() const { return *batchBar_; }
    QPushButton& cancelButton() const { return *cancel_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QLabel* stageCaption_;
    QProgressBar* stageBar_;
    QLabel* batchCaption_;
    QProgressBar* batchBar_;
    QPushButton* cancel_;
    StageProgress stage_;
    bool cancelRequested_ = false;
};

// The batch controller's view of the window. close() takes the window
// away; the window is never destroyed under the work that reports to it.
class ConversionProgressWindow final : public ConversionProgress {
public:
    explicit ConversionProgressWindow(QWidget* owner);
    ~ConversionProgressWindow() override;

    void setStageCaption(const std::string& caption) override;
    void beginStage(std::uint64_t total, const std::string& caption) override;
    void reportPosition(std::uint64_t position) override;
    bool cancelRequested() const override;
    void setBatchRange(std::size_t count) override;
    void setBatchCaption(const std::string& caption) override;
    void stepBatch() override;
    void close() override;

    ConversionProgressDialog& dialog() { return *dialog_; }

private:
    std::unique_ptr<ConversionProgressDialog> dialog_;
};

} // namespace wavelory::qt

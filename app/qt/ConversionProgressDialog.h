#pragma once

#include "app/StageProgress.h"
#include "app/UserInterface.h"
#include "app/qt/WorkWindow.h"

#include <cstdint>
#include <memory>

class QLabel;
class QProgressBar;

namespace wavelory::qt {

class WindowDragger;

// The window of a batch: the stage of a file in flight above, the batch
// below, and Cancel, which only asks the work to stop.
class ConversionProgressDialog final : public WorkWindow {
    Q_OBJECT

public:
    ConversionProgressDialog();

    void setStageCaption(const QString& caption);
    void beginStage(std::uint64_t total, const QString& caption);
    void reportPosition(std::uint64_t position);
    void setBatchRange(std::size_t count);
    void setBatchCaption(const QString& caption);
    void setBatchDone(double sources);

    QString stageCaption() const;
    const QProgressBar& stageBar() const { return *stageBar_; }
    QString batchCaption() const;
    const QProgressBar& batchBar() const { return *batchBar_; }

private:
    QLabel* stageCaption_;
    QProgressBar* stageBar_;
    QLabel* batchCaption_;
    QProgressBar* batchBar_;
    StageProgress stage_;
    std::size_t batchCount_ = 0;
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
    void setBatchDone(double sources) override;
    void close() override;

    ConversionProgressDialog& dialog() { return *dialog_; }

private:
    std::unique_ptr<ConversionProgressDialog> dialog_;
};

} // namespace wavelory::qt

#include "app/qt/QtUserInterface.h"

#include "app/Texts.h"
#include "app/qt/AddingProgressDialog.h"
#include "app/qt/ConversionProgressDialog.h"
#include "app/qt/DesktopNotifier.h"
#include "app/qt/Dialogs.h"
#include "app/qt/EventPump.h"
#include "app/qt/QtText.h"
#include "app/qt/QtWorkWait.h"
#include "app/qt/Shell.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

namespace wavelory::qt {

MessageAnswer QtUserInterface::showMessage(
    const std::string& text, MessageIcon icon, MessageButtons buttons)
{
    return dialogs_.message(&window_, FromUtf8(text), icon, buttons);
}

void QtUserInterface::setWaitCursor(bool on)
{
    // The toolkit keeps a stack of override cursors, so on and off nest.
    if (on)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

void QtUserInterface::setMainWindowEnabled(bool enabled)
{
    window_.setEnabled(enabled);
}

// The progress window, followed on the task bar entry; it notes, as it
// closes, whether the user was away from the program.
class QtUserInterface::LauncherProgress final : public ConversionProgress {
public:
    explicit LauncherProgress(QtUserInterface& owner)
        : owner_(owner)
        , window_(&owner.window_)
    {
    }

    void setStageCaption(const std::string& caption) override { window_.setStageCaption(caption); }
    void beginStage(std::uint64_t total, const std::string& caption) override
    {
        window_.beginStage(total, caption);
    }
    void reportPosition(std::uint64_t position) override { window_.reportPosition(position); }
    bool cancelRequested() const override { return window_.cancelRequested(); }
    void setBatchRange(std::size_t count) override
    {
        count_ = count;
        window_.setBatchRange(count);
        if (owner_.notifier_)
            owner_.notifier_->showProgress(0);
    }
    void setBatchCaption(const std::string& caption) override { window_.setBatchCaption(caption); }
    void setBatchDone(double sources) override
    {
        window_.setBatchDone(sources);
        if (owner_.notifier_ && count_ > 0)
            owner_.notifier_->showProgress(sources / static_cast<double>(count_));
    }
    void close() override
    {
        // Asked while the progress window is still up: the user who watched
        // it is not away.
        owner_.batchEndedAway_ = QApplication::activeWindow() == nullptr;
        window_.close();
        if (owner_.notifier_)
            owner_.notifier_->endProgress(owner_.batchEndedAway_);
    }

private:
    QtUserInterface& owner_;
    ConversionProgressWindow window_;
    std::size_t count_ = 0;
};

std::unique_ptr<ConversionProgress> QtUserInterface::openConversionProgress()
{
    return std::make_unique<LauncherProgress>(*this);
}

std::unique_ptr<AddingProgress> QtUserInterface::openAddingProgress(const std::string& caption)
{
    return std::make_unique<AddingProgressWindow>(&window_, FromUtf8(caption));
}

void QtUserInterface::showInExplorer(const std::string& path)
{
    // The folder shown after a batch is a courtesy: should it not open, the
    // summary bar stays rather than give way to the failure, and its Show
    // folder tells why when asked.
    shell_.showInExplorer(FromPath(path));
}

void QtUserInterface::showBatchSummary(const BatchSummary& summary)
{
    if (summaryHandler_)
        summaryHandler_(summary);
    if (notifier_ && batchEndedAway_)
        notifier_->notify(
            FromUtf8(texts::kBatchFinished), FromUtf8(texts::BatchSummaryLine(summary)));
}

std::unique_ptr<WorkWait> QtUserInterface::openWorkWait()
{
    return std::make_unique<QtWorkWait>();
}

void QtUserInterface::handlePendingEvents()
{
    PumpWindowEvents();
}

} // namespace wavelory::qt

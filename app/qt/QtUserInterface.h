#pragma once

#include "app/UserInterface.h"

#include <functional>

class QWidget;

namespace wavelory::qt {

class DesktopNotifier;
class Dialogs;
class Shell;

// What the application logic asks of the window, answered with widgets.
class QtUserInterface final : public UserInterface {
public:
    QtUserInterface(QWidget& window, Shell& shell, Dialogs& dialogs)
        : window_(window)
        , shell_(shell)
        , dialogs_(dialogs)
    {
    }

    MessageAnswer showMessage(const std::string& text, MessageIcon icon,
        MessageButtons buttons = MessageButtons::Ok) override;
    void setWaitCursor(bool on) override;
    void setMainWindowEnabled(bool enabled) override;
    std::unique_ptr<ConversionProgress> openConversionProgress() override;
    std::unique_ptr<AddingProgress> openAddingProgress(const std::string& caption) override;
    void showInExplorer(const std::string& path) override;
    std::unique_ptr<WorkWait> openWorkWait() override;
    void handlePendingEvents() override;
    // Hands the summary to the handler, and tells the desktop of it when
    // none of the program's windows was active as the batch ended.
    void showBatchSummary(const BatchSummary& summary) override;

    void setBatchSummaryHandler(std::function<void(const BatchSummary&)> handler)
    {
        summaryHandler_ = std::move(handler);
    }
    // What tells the desktop of a batch, or nullptr for nothing; it shows
    // the batch's progress on the task bar entry too.
    void setDesktopNotifier(DesktopNotifier* notifier) { notifier_ = notifier; }

private:
    class LauncherProgress;

    QWidget& window_;
    Shell& shell_;
    Dialogs& dialogs_;
    std::function<void(const BatchSummary&)> summaryHandler_;
    DesktopNotifier* notifier_ = nullptr;
    // No window of the program was active as the last batch ended.
    bool batchEndedAway_ = false;
};

} // namespace wavelory::qt

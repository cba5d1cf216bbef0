#pragma once

#include "app/UserInterface.h"

class QWidget;

namespace wavelory::qt {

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

private:
    QWidget& window_;
    Shell& shell_;
    Dialogs& dialogs_;
};

} // namespace wavelory::qt

#include "app/qt/QtUserInterface.h"

#include "app/qt/AddingProgressDialog.h"
#include "app/qt/ConversionProgressDialog.h"
#include "app/qt/Dialogs.h"
#include "app/qt/EventPump.h"
#include "app/qt/QtText.h"
#include "app/qt/QtWorkWait.h"
#include "app/qt/Shell.h"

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

std::unique_ptr<ConversionProgress> QtUserInterface::openConversionProgress()
{
    return std::make_unique<ConversionProgressWindow>(&window_);
}

std::unique_ptr<AddingProgress> QtUserInterface::openAddingProgress(const std::string& caption)
{
    return std::make_unique<AddingProgressWindow>(&window_, FromUtf8(caption));
}

void QtUserInterface::showInExplorer(const std::string& path)
{
    shell_.showInExplorer(FromPath(path));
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

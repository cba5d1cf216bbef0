#pragma once

#include "app/BatchSummary.h"
#include "app/WorkWait.h"
#include "core/common/ProgressSink.h"

#include <memory>
#include <string>

// What the application logic needs of a front end: message boxes, the wait
// cursor, the main window's enabled state, the two progress windows, the
// file manager and the summary of a batch. The window implements it with
// widgets; the command line and the tests without a display.
namespace wavelory {

enum class MessageIcon { Information, Exclamation, Question, Stop };
enum class MessageButtons { Ok, YesNo, YesNoHelp };
enum class MessageAnswer { Ok, Yes, No, Help };

// The window of one batch, driven by the batch controller: the stage pair
// follows one of the sources in flight, the batch pair the whole batch.
class ConversionProgress : public ProgressSink {
public:
    virtual void setBatchRange(std::size_t count) = 0;
    virtual void setBatchCaption(const std::string& caption) = 0;
    // How many of the batch's sources are done, counting a source in flight
    // by the part of it that is done.
    virtual void setBatchDone(double sources) = 0;
    // The window goes away; the object is destroyed right after.
    virtual void close() = 0;
};

// The window of adding sources: one caption, one bar, Cancel.
class AddingProgress {
public:
    virtual ~AddingProgress() = default;
    virtual void setCaption(const std::string& caption) = 0;
    // Range 0..count, position 0.
    virtual void setRange(std::size_t count) = 0;
    virtual void step() = 0;
    virtual bool cancelRequested() const = 0;
    virtual void close() = 0;
};

class UserInterface {
public:
    virtual ~UserInterface() = default;

    // A message box captioned with the program's title.
    virtual MessageAnswer showMessage(
        const std::string& text, MessageIcon icon, MessageButtons buttons = MessageButtons::Ok) = 0;
    // Calls nest: the cursor is back to normal after as many offs as ons.
    virtual void setWaitCursor(bool on) = 0;
    virtual void setMainWindowEnabled(bool enabled) = 0;
    // Shown at once.
    virtual std::unique_ptr<ConversionProgress> openConversionProgress() = 0;
    // Shown at once; an empty caption leaves the window's own.
    virtual std::unique_ptr<AddingProgress> openAddingProgress(const std::string& caption) = 0;
    // The file manager opens with this file selected.
    virtual void showInExplorer(const std::string& path) = 0;
    // What a batch came to, once it has ended: the window shows it until
    // the user dismisses it or the next batch ends.
    virtual void showBatchSummary(const BatchSummary& summary) = 0;
    // How the batch controller waits for its workers.
    virtual std::unique_ptr<WorkWait> openWorkWait()
    {
        return std::make_unique<BlockingWorkWait>();
    }
    // Lets the window handle its pending events during long work on its
    // own thread (adding thousands of files); nothing elsewhere.
    virtual void handlePendingEvents() { }
};

// Turns the wait cursor on for its lifetime.
class WaitCursor {
public:
    explicit WaitCursor(UserInterface& ui)
        : ui_(ui)
    {
        ui_.setWaitCursor(true);
    }
    ~WaitCursor() { ui_.setWaitCursor(false); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    UserInterface& ui_;
};

} // namespace wavelory

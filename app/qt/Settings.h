#pragma once

#include "app/WindowOptions.h"

#include <QList>
#include <QRect>
#include <QString>
#include <optional>

// The program's remembered values, in the user's settings store
// (organisation and program "Wavelory"): the options in group "Options",
// the main window's place and columns in group "Window".
namespace wavelory::qt::settings {

// The folder last chosen in Add Folder, with a trailing separator; empty
// when none was chosen yet.
QString Folder();
void SetFolder(const QString& folder);

// The first-run step: true when the help should open, that is on the first
// start, or at every start when the settings cannot be written. Marks the
// first start as done.
bool TakeFirstRun();

// What the user chose in Options; the defaults for what was never stored or
// does not read back.
WindowOptions Options();
void SetOptions(const WindowOptions& options);

// Where the main window was when it last closed: its geometry when not
// maximised, and whether it was maximised.
struct WindowPlacement {
    QRect geometry;
    bool maximized = false;
};
// Nothing when no valid placement is remembered.
std::optional<WindowPlacement> MainWindowPlacement();
void SetMainWindowPlacement(const WindowPlacement& placement);

// The source list's share of the lists' height; nothing when none is
// remembered or it is out of range.
std::optional<double> SourceListShare();
void SetSourceListShare(double share);

} // namespace wavelory::qt::settings

#pragma once

#include "app/WindowOptions.h"

#include <QString>

// The program's remembered values, in the user's settings store
// (organisation and program "Wavelory", group "Options").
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

} // namespace wavelory::qt::settings

#pragma once

#include <QString>

// The program's two remembered values, in the user's settings store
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

} // namespace wavelory::qt::settings

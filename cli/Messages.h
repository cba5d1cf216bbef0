#pragma once

#include <string>

namespace wavelory::cli {

// How much the program says on standard error besides its results.
enum class Verbosity {
    Quiet, // errors only
    Normal,
    Verbose, // also reasons, fallbacks and timings
};

void SetVerbosity(Verbosity verbosity);
Verbosity CurrentVerbosity();

// One message on standard error, after the program's name as command-line
// users expect ("wavelory-cli: 'a.mp3' does not exist"); the lines after
// the first are indented under it.
void PrintError(const std::string& text);
// Said unless quiet.
void PrintNote(const std::string& text);
// Said only when verbose.
void PrintDetail(const std::string& text);

} // namespace wavelory::cli

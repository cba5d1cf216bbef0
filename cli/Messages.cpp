/*
 * Prints prefixed messages to standard error, filtered by a process-wide verbosity that
 * SetVerbosity sets: errors always, notes unless quiet, details only when verbose.
 */
#include "cli/Messages.h"

#include "cli/TerminalProgress.h"

#include <cstdio>

namespace wavelory::cli {
namespace {

Verbosity g_verbosity = Verbosity::Normal;

// Clears the progress line first; later lines are indented two spaces and trailing spaces and
// newlines dropped, so "a\nb\n" prints as "wavelory-cli: a" then "  b".
void Print(const std::string& text)
{
    ClearProgressLine();
    std::string message = "wavelory-cli: ";
    for (const char c : text) {
        message += c;
        if (c == '\n')
            message += "  ";
    }
    while (!message.empty() && (message.back() == ' ' || message.back() == '\n'))
        message.pop_back();
    std::fprintf(stderr, "%s\n", message.c_str());
    std::fflush(stderr);
}

} // namespace

void SetVerbosity(Verbosity verbosity)
{
    g_verbosity = verbosity;
}

Verbosity CurrentVerbosity()
{
    return g_verbosity;
}

void PrintError(const std::string& text)
{
    Print(text);
}

void PrintNote(const std::string& text)
{
    if (g_verbosity != Verbosity::Quiet)
        Print(text);
}

void PrintDetail(const std::string& text)
{
    if (g_verbosity == Verbosity::Verbose)
        Print(text);
}

} // namespace wavelory::cli

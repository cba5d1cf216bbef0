/*
 * Decides whether the command line asks only for help or the version. Arguments are scanned in
 * order and the first match returns its text. A "--" ends the scan, so what follows it is never
 * read as an option. std::nullopt means the window should start.
 */
#include "app/qt/CommandLineReply.h"

#include "app/Texts.h"

namespace wavelory::qt {
namespace {

constexpr std::string_view kUsage =
    "Usage: wavelory [OPTION]... [PATH]...\n"
    "\n"
    "Opens the Wavelory window, which saves the sound of Flash movies (SWF) and\n"
    "Flash videos (FLV) as MP3 or WAV files. Each PATH, a SWF or FLV file, a folder\n"
    "(searched with its subfolders) or a shortcut to either, is listed as if it\n"
    "were dropped on the window.\n"
    "\n"
    "Options:\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "  --             take every later argument as a PATH\n"
    "\n"
    "The window also takes the toolkit's own options, such as -platform NAME.\n"
    "Its settings live in ~/.config/Wavelory/Wavelory.conf. The command line\n"
    "program wavelory-cli converts without a window.\n";

} // namespace

std::optional<std::string> CommandLineReply(const std::vector<std::string>& arguments)
{
    for (const std::string& argument : arguments) {
        // For "-- --help" the scan stops first and the result is std::nullopt, so --help is taken
        // as a path.
        if (argument == "--")
            break;
        // The first match wins: "--version -h" returns the version text.
        if (argument == "--help" || argument == "-h")
            return std::string(kUsage);
        if (argument == "--version")
            return texts::VersionText("wavelory");
    }
    return std::nullopt;
}

} // namespace wavelory::qt

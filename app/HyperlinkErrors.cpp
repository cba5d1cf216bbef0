/*
 * Turns a shell open's result code into a message for the user: Reason maps each code it knows to
 * a fixed text, some broken over lines with "\n", and any other code to a text that shows the
 * number; HyperlinkFailureMessage puts a fixed heading in front of it.
 */
#include "app/HyperlinkErrors.h"

#include <string_view>

namespace wavelory {

namespace {

// The reasons the shell gives for a failed open, by its result code.
std::string Reason(int code)
{
    // Any code without a case here, negative ones among them, falls to the default, so 42 gives
    // "Unknown Error (42) occurred."
    switch (code) {
    case 0:
        return "The operating system is out\nof memory or resources.";
    case 2:
        return "The specified file was not found.";
    case 3:
        return "The specified path was not found.";
    case 5:
        return "The operating system denied\naccess to the specified file.";
    case 8:
        return "There was not enough memory to complete the operation.";
    case 11:
        return "The .EXE file is invalid\n(non-Win32 .EXE or error in .EXE image).";
    case 26:
        return "A sharing violation occurred. ";
    case 27:
        return "The filename association is\nincomplete or invalid.";
    case 28:
        return "The DDE transaction could not\nbe completed because the request timed out.";
    case 29:
        return "The DDE transaction failed.";
    case 30:
        return "The DDE transaction could not\nbe completed because other DDE "
               "transactions\nwere being processed.";
    case 31:
        return "There is no application associated\nwith the given filename extension.";
    case 32:
        return "The specified dynamic-link library was not found.";
    default:
        return "Unknown Error (" + std::to_string(code) + ") occurred.";
    }
}

} // namespace

// The heading ends in two line breaks, so the reason starts after an empty line.
std::string HyperlinkFailureMessage(int code)
{
    return "Unable to open hyperlink:\n\n" + Reason(code);
}

} // namespace wavelory

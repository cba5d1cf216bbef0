#pragma once

#include <string>

namespace wavelory {

// Why a reader did not open a file as a source of its kind.
struct SourceRefusal {
    // The file could not be opened or read, and `error` holds the system's
    // error number; else it was read and is not of the reader's kind.
    bool unreadable = false;
    int error = 0;
    // Of a file read and refused: the reader's own words, when it has more
    // to say than that the file is not of its kind.
    std::string reason;

    static SourceRefusal Unreadable(int error) { return {true, error, {}}; }
    static SourceRefusal NotOfTheKind(std::string reason = {})
    {
        return {false, 0, std::move(reason)};
    }
};

} // namespace wavelory

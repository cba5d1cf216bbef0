#pragma once

namespace wavelory {

// Why a reader did not open a file as a source of its kind.
struct SourceRefusal {
    // The file could not be opened or read, and `error` holds the system's
    // error number; else it was read and is not of the reader's kind.
    bool unreadable = false;
    int error = 0;

    static SourceRefusal Unreadable(int error) { return {true, error}; }
    static SourceRefusal NotOfTheKind() { return {false, 0}; }
};

} // namespace wavelory

#pragma once

#include "core/common/OutputPlaces.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wavelory {

// Names every output file of one movie: the output base (a folder and the
// source's name without its extension) followed by "_%03d" and the
// extension, skipping names that are already taken.
class SwfOutputNames {
public:
    static constexpr std::string_view kFallbackFolder = "SWF_MP3_Files";

    // No base; numbering from 1.
    void Reset();
    void RestartNumbering() { counter_ = 1; }

    // The next free path: base + "_" + counter (at least three digits) +
    // `extension`. Every name taken uses up its number, also when no file is
    // ever written under it.
    std::string NextOutputName(std::string_view extension);

    // Chooses where the movie's files go: the source's own folder, else
    // SWF_MP3_Files in the documents folder, else SWF_MP3_Files in the
    // program's folder; each is tried by creating and deleting a file under
    // the next name. Never fails: when no place takes a file, the last place
    // tried stays (or the source's folder when the program's folder is
    // unknown) and later creations fail one by one.
    void PrepareOutputBase(const std::string& sourcePath, const OutputPlaces& places);

    const std::string& base() const { return base_; }
    std::int32_t counter() const { return counter_; }

private:
    std::string base_;
    std::int32_t counter_ = 1;
};

} // namespace wavelory

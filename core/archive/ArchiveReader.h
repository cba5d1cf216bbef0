#pragma once

#include "core/archive/ArchiveHandles.h"
#include "core/common/File.h"
#include "core/common/SoundRecords.h"
#include "core/common/SourceBounds.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Archives of movies, read in place: an entry's data goes from the archive
// into memory and never to the disk.
namespace wavelory {

// Archives are known by their name: .zip .swc .air .7z .tar .tar.gz .tgz
// .tar.xz .txz, in any case.
bool IsArchiveName(std::string_view path);
// Something named as an archive is there, and is no folder: the front ends
// list its entries in its place.
bool IsArchiveFile(const std::string& path);

// The entries are ArchiveEntry records (SoundRecords.h), which the lists
// carry.
struct ArchiveListing {
    // The movies and videos in archive order, refused ones included.
    std::vector<ArchiveEntry> entries;
    // Non-empty: the archive could not be read (on), in libarchive's or the
    // system's words; the entries listed before stay.
    std::string failure;
};

// Lists the regular-file entries named .swf or .flv (any case), and those
// without an extension whose first bytes are a movie's or video's
// signature; passes over the rest silently. An entry that is encrypted,
// whose path is absolute or climbs out with "..", or that states a size
// above `bound` is listed with its refusal.
ArchiveListing ListArchive(
    const std::string& archivePath, std::uint64_t bound = kSourceMemoryBound);

// Reads a listed entry's data into an anonymous memory file, positioned at
// its start. Nothing, with `reason` set, when the archive cannot be read,
// no longer holds the entry at its index, the entry is encrypted, its data
// inflates past `bound` or differs from the size it states, or libarchive
// reports damage. Reading stops at the first byte past what is allowed, so
// a bomb costs no more than `bound` bytes of inflating. With `handles`,
// the read takes an archive already open there when one is at or before
// the entry and leaves it there afterwards, so reads in archive order walk
// the archive once; without, it opens the archive for this read only.
std::optional<File> ReadArchiveEntry(const std::string& archivePath, const ArchiveEntry& entry,
    std::string& reason, ArchiveHandles* handles = nullptr,
    std::uint64_t bound = kSourceMemoryBound);

} // namespace wavelory

// Listing a hostile archive and reading each entry it lists, within a small
// bound, through shared handles as a batch reads them.
#include "core/archive/ArchiveReader.h"
#include "fuzz/FuzzFiles.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::uint64_t kBound = std::uint64_t{1} << 20;
    const std::string path = wavelory::fuzz::WriteInput("movies.zip", data, size);
    const wavelory::ArchiveListing listing = wavelory::ListArchive(path, kBound);
    wavelory::ArchiveHandles handles(2);
    for (const wavelory::ArchiveEntry& entry : listing.entries) {
        std::string reason;
        std::optional<wavelory::File> file =
            wavelory::ReadArchiveEntry(path, entry, reason, &handles, kBound);
        if (file && file->Size().value_or(kBound + 1) > kBound)
            std::abort();
        if (!file && reason.empty())
            std::abort();
    }
    return 0;
}

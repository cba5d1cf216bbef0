#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Archives for the tests and the fuzzer's seeds, written with libarchive's
// own writer.
namespace wavelory::test {

enum class ArchiveFormat { Zip, SevenZip, TarGz, TarXz };

struct FixtureEntry {
    std::string path;
    std::vector<std::uint8_t> data;
    // Written after `data`, streamed in pieces: large entries cost no memory.
    std::uint64_t zeros = 0;
    bool folder = false;
    // Off: the size is left out of the header where the format allows it
    // (a ZIP entry then ends with a data descriptor).
    bool stateSize = true;
};

struct ArchiveOptions {
    // libarchive's write options, e.g. "zip:encryption=zipcrypt".
    std::string options;
    std::string passphrase;
};

// Writes the archive; false when libarchive refuses (an option it was
// built without, say).
bool WriteArchive(const std::string& path, ArchiveFormat format,
    const std::vector<FixtureEntry>& entries, const ArchiveOptions& options = {});

// A ZIP of one stored entry whose headers state `statedSize` as its size,
// whatever the length of `data`: what no honest writer makes.
std::vector<std::uint8_t> StoredZipStating(
    const std::string& name, const std::vector<std::uint8_t>& data, std::uint32_t statedSize);

std::vector<std::uint8_t> BytesOf(const std::string& text);

} // namespace wavelory::test

/*
 * Builds archive files for tests in two ways. WriteArchive drives libarchive's writer in a fixed
 * order: format and filter, options, passphrase, open, then one header and its data per entry,
 * then close. StoredZipStating assembles a one-entry ZIP byte by byte, so that its stated size can
 * disagree with its data. Put16 and Put32 serve only that hand-built ZIP.
 */
#include "tests/support/ArchiveFixtures.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <memory>
#include <zlib.h>

namespace wavelory::test {
namespace {

using ArchivePtr = std::unique_ptr<archive, decltype(&archive_write_free)>;
using EntryPtr = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

// Chooses the container and, for the two tar kinds, a compression filter on top of it. A value
// outside the four enumerators falls through to false.
bool SetFormat(archive* a, ArchiveFormat format)
{
    switch (format) {
    case ArchiveFormat::Zip:
        return archive_write_set_format_zip(a) == ARCHIVE_OK;
    case ArchiveFormat::SevenZip:
        return archive_write_set_format_7zip(a) == ARCHIVE_OK;
    case ArchiveFormat::TarGz:
        return archive_write_set_format_pax_restricted(a) == ARCHIVE_OK &&
            archive_write_add_filter_gzip(a) == ARCHIVE_OK;
    case ArchiveFormat::TarXz:
        return archive_write_set_format_pax_restricted(a) == ARCHIVE_OK &&
            archive_write_add_filter_xz(a) == ARCHIVE_OK;
    }
    return false;
}

bool WriteData(archive* a, const FixtureEntry& entry)
{
    // Writes the literal bytes first, then the zeros. Any short write from libarchive counts as
    // failure, and empty data is skipped rather than written with zero length.
    if (!entry.data.empty() &&
        archive_write_data(a, entry.data.data(), entry.data.size()) !=
            static_cast<la_ssize_t>(entry.data.size()))
        return false;
    // One reusable 1 MiB block of zeros. An entry with 2.5 MiB of zeros goes out as 1 MiB, 1 MiB
    // and 0.5 MiB, so memory use stays at 1 MiB whatever the entry's size.
    const std::vector<std::uint8_t> zeros(std::size_t{1} << 20, 0);
    for (std::uint64_t left = entry.zeros; left > 0;) {
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(left, zeros.size()));
        if (archive_write_data(a, zeros.data(), piece) != static_cast<la_ssize_t>(piece))
            return false;
        left -= piece;
    }
    return true;
}

// Writes the low byte first and drops any bits above 16: Put16(0x12345678) writes 0x78 then 0x56.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    Put16(out, value & 0xffff);
    Put16(out, value >> 16);
}

} // namespace

bool WriteArchive(const std::string& path, ArchiveFormat format,
    const std::vector<FixtureEntry>& entries, const ArchiveOptions& options)
{
    const ArchivePtr a(archive_write_new(), archive_write_free);
    if (!a || !SetFormat(a.get(), format))
        return false;
    // Options and passphrase are set before the file is opened. Empty strings leave libarchive's
    // defaults alone.
    if (!options.options.empty() &&
        archive_write_set_options(a.get(), options.options.c_str()) != ARCHIVE_OK)
        return false;
    if (!options.passphrase.empty() &&
        archive_write_set_passphrase(a.get(), options.passphrase.c_str()) != ARCHIVE_OK)
        return false;
    if (archive_write_open_filename(a.get(), path.c_str()) != ARCHIVE_OK)
        return false;
    for (const FixtureEntry& fixture : entries) {
        const EntryPtr entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), fixture.path.c_str());
        archive_entry_set_filetype(entry.get(), fixture.folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(entry.get(), fixture.folder ? 0755 : 0644);
        // A fixed modification time, so entry headers do not depend on when the test runs.
        archive_entry_set_mtime(entry.get(), 1700000000, 0);
        // The stated size covers both parts: 3 data bytes plus 1000 zeros give 1003.
        if (fixture.stateSize)
            archive_entry_set_size(
                entry.get(), static_cast<la_int64_t>(fixture.data.size() + fixture.zeros));
        else
            archive_entry_unset_size(entry.get());
        if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK ||
            !WriteData(a.get(), fixture))
            return false;
    }
    // Close finishes the filter and the trailing records, so its failure fails the whole archive.
    return archive_write_close(a.get()) == ARCHIVE_OK;
}

std::vector<std::uint8_t> StoredZipStating(
    const std::string& name, const std::vector<std::uint8_t>& data, std::uint32_t statedSize)
{
    // The CRC and the compressed size describe the real data. Only the uncompressed size comes
    // from statedSize.
    const auto crc =
        static_cast<std::uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
    const auto length = static_cast<std::uint32_t>(data.size());
    const auto nameSize = static_cast<std::uint32_t>(name.size());
    // Both headers agree, as libarchive checks: only the data differs.
    const auto common = [&](std::vector<std::uint8_t>& out) {
        Put16(out, 10); // version needed
        Put16(out, 0); // flags
        Put16(out, 0); // stored
        Put32(out, 0); // time and date
        Put32(out, crc);
        Put32(out, length); // compressed size
        Put32(out, statedSize); // uncompressed size
        Put16(out, nameSize);
        Put16(out, 0); // extra field
    };
    std::vector<std::uint8_t> zip;
    // Local file header, then the name and the data. With a 1-byte name and 3 data bytes this
    // comes to 30 + 1 + 3 = 34 bytes, so directoryAt is 34.
    Put32(zip, 0x04034b50);
    common(zip);
    zip.insert(zip.end(), name.begin(), name.end());
    zip.insert(zip.end(), data.begin(), data.end());
    const auto directoryAt = static_cast<std::uint32_t>(zip.size());
    Put32(zip, 0x02014b50);
    Put16(zip, 20); // version made by
    common(zip);
    Put16(zip, 0); // comment
    Put16(zip, 0); // disk
    Put16(zip, 0); // internal attributes
    Put32(zip, 0); // external attributes
    Put32(zip, 0); // local header offset
    zip.insert(zip.end(), name.begin(), name.end());
    // A central directory record is 46 bytes plus the name, so 47 in the example above.
    const auto directorySize = static_cast<std::uint32_t>(zip.size()) - directoryAt;
    // End record: both disk numbers 0, one entry on this disk and one in all, then the directory's
    // size and offset, and an empty comment. It is 22 bytes, 103 bytes in all for the example.
    Put32(zip, 0x06054b50);
    Put16(zip, 0);
    Put16(zip, 0);
    Put16(zip, 1);
    Put16(zip, 1);
    Put32(zip, directorySize);
    Put32(zip, directoryAt);
    Put16(zip, 0);
    return zip;
}

std::vector<std::uint8_t> BytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

} // namespace wavelory::test

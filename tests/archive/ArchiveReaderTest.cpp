/*
 * Tests the archive reader by building real archives in a temporary folder, listing them with
 * ListArchive and reading entries back with ReadArchiveEntry. Most tests repeat for ZIP, 7z,
 * tar.gz and tar.xz through kFormats. The Read helper turns a read into one string, either the
 * entry's bytes or "refused: " plus the reason, so each check compares data and refusal text the
 * same way. The cases cover name and path rules, sharing ArchiveHandles across threads and
 * rewrites, memory bounds, sizes that lie, encryption, inflation bombs and damaged files.
 */
#include "core/archive/ArchiveReader.h"

#include "core/archive/EntryRules.h"
#include "tests/support/ArchiveFixtures.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <thread>

namespace wavelory {
namespace {

using test::ArchiveFormat;
using test::BytesOf;
using test::FixtureEntry;
using test::TempFolder;

// One mebibyte, 1048576 bytes, used as the small bound that a 4 MiB entry or a 16 MiB filler
// exceeds.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

// A fixture format paired with the file name it is written under; the bomb test picks kFormats[1]
// and kFormats[3], so their order matters.
struct Format {
    ArchiveFormat format;
    const char* name;
};
constexpr Format kFormats[] = {{ArchiveFormat::Zip, "a.zip"}, {ArchiveFormat::SevenZip, "a.7z"},
    {ArchiveFormat::TarGz, "a.tar.gz"}, {ArchiveFormat::TarXz, "a.txz"}};

// Sizes the string by File::Size, falling back to zero when no size is known, and expects a single
// Read call from the current position to return every byte.
std::string Contents(File& file)
{
    const std::uint64_t size = file.Size().value_or(0);
    std::string bytes(size, '\0');
    EXPECT_EQ(file.Read(bytes.data(), bytes.size()), size);
    return bytes;
}

// The entry's data as ReadArchiveEntry gives it; the reason when it does not.
std::string Read(const std::string& archive, const ArchiveEntry& entry,
    ArchiveHandles* handles = nullptr, std::uint64_t bound = kSourceMemoryBound)
{
    // A successful read must leave the reason empty and hand back a file positioned at its start.
    std::string reason;
    std::optional<File> file = ReadArchiveEntry(archive, entry, reason, handles, bound);
    if (!file)
        return "refused: " + reason;
    EXPECT_TRUE(reason.empty());
    EXPECT_EQ(file->Position(), 0u);
    return Contents(*file);
}

// Writes 2 * count entries, a movie then a picture, so a listing of movies finds count entries;
// m100.swf sits at archive position 0, art100.png at 1, m101.swf at 2, and so on.
std::vector<FixtureEntry> NumberedMovies(int count)
{
    std::vector<FixtureEntry> entries;
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(100 + i);
        entries.push_back({"m" + number + ".swf", BytesOf("FWS movie " + number)});
        entries.push_back({"art" + number + ".png", BytesOf("PNG art " + number)});
    }
    return entries;
}

// Extensions match regardless of case, a bare .gz or .xz is not an archive, and only the last
// extension counts, so x.zip.swf is not one.
TEST(ArchiveReaderTest, KnowsArchivesByName)
{
    for (const char* name : {"a.zip", "A.ZIP", "lib.swc", "app.air", "x.7z", "x.tar", "x.tar.gz",
             "x.TGZ", "x.tar.xz", "x.txz"})
        EXPECT_TRUE(IsArchiveName(name)) << name;
    for (const char* name : {"a.swf", "x.gz", "x.xz", "zip", "x.zip.swf", "x.rar"})
        EXPECT_FALSE(IsArchiveName(name)) << name;
}

// Both slash kinds, leading separators and drive letters leave the archive; ".." does so only as a
// whole path component, so "..a.swf" and "a/.../b.swf" stay inside.
TEST(ArchiveReaderTest, PathsThatLeaveTheArchive)
{
    for (const char* path : {"/abs.swf", "../evil.swf", "a/../../b.swf", "a/..", "..\\evil.swf",
             "\\abs.swf", "C:\\movies\\a.swf", "c:a.swf"})
        EXPECT_TRUE(archives::PathLeavesArchive(path)) << path;
    for (const char* path : {"a.swf", "a/b.swf", "..a.swf", "a../b.swf", "a/.../b.swf", "./a.swf"})
        EXPECT_FALSE(archives::PathLeavesArchive(path)) << path;
}

TEST(ArchiveReaderTest, ListsAndReadsTheMoviesOfEachFormat)
{
    // Of these ten entries, six are listed: the directory, the empty entry, notes (no known
    // signature) and readme.txt (wrong extension despite its FWS bytes) are left out, while the
    // escaping paths are listed with a refusal.
    const std::vector<FixtureEntry> entries = {
        {"movies/intro.swf", BytesOf("FWS intro")},
        {"movies/", {}, 0, true},
        {"Clip.FLV", BytesOf("FLV clip")},
        {"readme.txt", BytesOf("FWS not a movie by name")},
        {"bare", BytesOf("CWS movie without extension")},
        {"video", BytesOf("FLV video without extension")},
        {"notes", BytesOf("no signature")},
        {"empty", {}},
        {"../evil.swf", BytesOf("FWS evil")},
        {"/abs.swf", BytesOf("FWS abs")},
    };
    // In archive order: 7z keeps entries without data to the end.
    struct Expected {
        const char* path;
        SourceKind kind;
        const char* refusal;
    };
    const Expected expected[] = {
        {"movies/intro.swf", SourceKind::Swf, ""},
        {"Clip.FLV", SourceKind::Flv, ""},
        {"bare", SourceKind::Swf, ""},
        {"video", SourceKind::Flv, ""},
        {"../evil.swf", SourceKind::Swf, "the entry's path leaves the archive"},
        {"/abs.swf", SourceKind::Swf, "the entry's path leaves the archive"},
    };
    // Looks up the fixture's bytes by path, giving an empty string for a path the fixtures lack.
    const auto dataOf = [&](const std::string& path) {
        for (const FixtureEntry& entry : entries) {
            if (entry.path == path)
                return std::string(entry.data.begin(), entry.data.end());
        }
        return std::string();
    };
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        TempFolder folder;
        const std::string archive = folder / format.name;
        ASSERT_TRUE(test::WriteArchive(archive, format.format, entries));
        const ArchiveListing listing = ListArchive(archive);
        EXPECT_EQ(listing.failure, "");
        ASSERT_EQ(listing.entries.size(), std::size(expected));
        for (std::size_t i = 0; i < listing.entries.size(); ++i) {
            const ArchiveEntry& entry = listing.entries[i];
            SCOPED_TRACE(entry.path);
            EXPECT_EQ(entry.path, expected[i].path);
            // Strictly rising indexes show the listing keeps archive order.
            if (i > 0) {
                EXPECT_GT(entry.index, listing.entries[i - 1].index);
            }
            EXPECT_EQ(entry.kind, expected[i].kind);
            EXPECT_EQ(entry.refusal, expected[i].refusal);
            const std::string data = dataOf(entry.path);
            EXPECT_EQ(entry.size, data.size());
            // A refused entry must be refused again on reading, with the same reason the listing
            // gave.
            const std::string read = Read(archive, entry);
            if (entry.refusal.empty())
                EXPECT_EQ(read, data);
            else
                EXPECT_EQ(read, "refused: " + entry.refusal);
        }
    }
}

// Each entry is read twice, the second time with its size cleared, so reading must not depend on
// the listing's stated size.
TEST(ArchiveReaderTest, ZipEntriesWithoutStatedSizesAreRead)
{
    TempFolder folder;
    const std::string archive = folder / "streamed.zip";
    ASSERT_TRUE(test::WriteArchive(archive, ArchiveFormat::Zip,
        {{"a.swf", BytesOf("FWS a"), 0, false, false},
            {"b.flv", BytesOf("FLV b"), 0, false, false}}));
    const ArchiveListing listing = ListArchive(archive);
    ASSERT_EQ(listing.entries.size(), 2u);
    for (ArchiveEntry entry : listing.entries) {
        const std::string expected = entry.path == "a.swf" ? "FWS a" : "FLV b";
        EXPECT_EQ(Read(archive, entry), expected);
        entry.size.reset(); // as a streamed ZIP reports it
        EXPECT_EQ(Read(archive, entry), expected);
    }
}

// Reads all twelve movies last to first, then three threads read them in order at once through the
// same handles; every read must still return the entry's own bytes.
TEST(ArchiveReaderTest, HandlesServeReadsInAnyOrderFromSeveralThreads)
{
    const std::vector<FixtureEntry> entries = NumberedMovies(12);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        TempFolder folder;
        const std::string archive = folder / format.name;
        ASSERT_TRUE(test::WriteArchive(archive, format.format, entries));
        const ArchiveListing listing = ListArchive(archive);
        ASSERT_EQ(listing.entries.size(), 12u);
        const auto expected = [&](const ArchiveEntry& entry) {
            // entry.index counts every archive entry, pictures included, so it indexes the fixture
            // vector directly.
            const std::vector<std::uint8_t>& data = entries[entry.index].data;
            return std::string(data.begin(), data.end());
        };
        ArchiveHandles handles(2);
        // Backwards, each read opens an archive of its own or takes one
        // left before its entry.
        for (auto it = listing.entries.rbegin(); it != listing.entries.rend(); ++it)
            EXPECT_EQ(Read(archive, *it, &handles), expected(*it));
        const auto inOrder = [&] {
            for (const ArchiveEntry& entry : listing.entries)
                EXPECT_EQ(Read(archive, entry, &handles), expected(entry));
        };
        std::thread first(inOrder);
        std::thread second(inOrder);
        inOrder();
        first.join();
        second.join();
    }
}

TEST(ArchiveReaderTest, HandlesOfAnArchiveSinceRewrittenAreNotUsed)
{
    TempFolder folder;
    const std::string archive = folder / "a.zip";
    ASSERT_TRUE(test::WriteArchive(archive, ArchiveFormat::Zip, NumberedMovies(3)));
    const ArchiveListing before = ListArchive(archive);
    ASSERT_EQ(before.entries.size(), 3u);
    ArchiveHandles handles;
    EXPECT_EQ(Read(archive, before.entries[0], &handles), "FWS movie 100");
    ASSERT_TRUE(test::WriteArchive(archive, ArchiveFormat::Zip,
        {{"other.swf", BytesOf("FWS other")}, {"m100.swf", BytesOf("FWS moved")},
            {"m101.swf", BytesOf("FWS new 101")}}));
    EXPECT_EQ(Read(archive, before.entries[1], &handles), "FWS new 101");
    EXPECT_EQ(Read(archive, before.entries[2], &handles),
        "refused: the archive no longer holds the entry");
}

// zeros.swf holds "FWS" plus 4 MiB, 3 + 4194304 = 4194307 bytes, which the 1 MiB bound refuses
// both when listing and when reading.
TEST(ArchiveReaderTest, EntriesBeyondTheBoundAreRefused)
{
    TempFolder folder;
    const std::string archive = folder / "big.zip";
    ASSERT_TRUE(test::WriteArchive(archive, ArchiveFormat::Zip,
        {{"small.swf", BytesOf("FWS small")}, {"zeros.swf", BytesOf("FWS"), 4 * kMiB}}));
    const ArchiveListing bounded = ListArchive(archive, kMiB);
    ASSERT_EQ(bounded.entries.size(), 2u);
    EXPECT_EQ(bounded.entries[0].refusal, "");
    const std::string refusal = "the entry is 4194307 bytes, more than the 1 MiB a source may "
                                "take in memory";
    EXPECT_EQ(bounded.entries[1].refusal, refusal);
    EXPECT_EQ(Read(archive, bounded.entries[1], nullptr, kMiB), "refused: " + refusal);

    // A size the archive does not state is held to the bound as it inflates.
    ArchiveEntry unstated = ListArchive(archive).entries[1];
    ASSERT_EQ(unstated.refusal, "");
    EXPECT_EQ(Read(archive, unstated, nullptr, 8 * kMiB).size(), 4 * kMiB + 3);
    unstated.size.reset();
    EXPECT_EQ(Read(archive, unstated, nullptr, kMiB), "refused: " + refusal);
}

// The stored entry really holds five bytes; stating 3 trips the reader's own overrun check, while
// stating 10 leaves a short read that libarchive reports.
TEST(ArchiveReaderTest, DataThatDiffersFromItsStatedSizeIsRefused)
{
    struct Case {
        std::uint32_t stated;
        const char* reason;
    };
    // libarchive's ZIP reader notices data that ends short itself.
    const Case cases[] = {
        {3, "the entry inflates to more than the 3 bytes it states"},
        {10, "ZIP uncompressed data is wrong size (read 5, expected 10)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TempFolder folder;
        const std::string archive = folder.WriteFile(
            "lying.zip", test::StoredZipStating("a.swf", BytesOf("FWS!!"), c.stated));
        const ArchiveListing listing = ListArchive(archive);
        ASSERT_EQ(listing.entries.size(), 1u);
        // The listing reports the size the archive states, not the real one.
        EXPECT_EQ(listing.entries[0].size, c.stated);
        EXPECT_EQ(Read(archive, listing.entries[0]), std::string("refused: ") + c.reason);
    }
}

// Skipped when this libarchive cannot write an encrypted ZIP.
TEST(ArchiveReaderTest, EncryptedEntriesAreRefused)
{
    TempFolder folder;
    const std::string archive = folder / "locked.zip";
    if (!test::WriteArchive(archive, ArchiveFormat::Zip,
            {{"locked.swf", BytesOf("FWS locked")}, {"locked", BytesOf("FWS bare")}},
            {"zip:encryption=zipcrypt", "secret"}))
        GTEST_SKIP() << "libarchive writes no encrypted ZIP here";
    const ArchiveListing listing = ListArchive(archive);
    EXPECT_EQ(listing.failure, "");
    // The entry without an extension cannot be told by its bytes.
    ASSERT_EQ(listing.entries.size(), 1u);
    EXPECT_EQ(listing.entries[0].refusal, "the entry is encrypted");
    // The refusal is cleared so that the read must detect the encryption itself rather than repeat
    // the listing's verdict.
    ArchiveEntry entry = listing.entries[0];
    entry.refusal.clear();
    EXPECT_EQ(Read(archive, entry), "refused: the entry is encrypted");
}

TEST(ArchiveReaderTest, AnArchiveThatInflatesLikeABombStopsBeingRead)
{
    // Passing over the filler means inflating it, in a compressed tar as in
    // a solid 7z block.
    const std::string bomb =
        "the archive inflates to more than 256 times its size, as an archive bomb does";
    // Only 7z and tar.xz, where reaching an entry past the 16 MiB filler means inflating the
    // filler first.
    for (const Format& format : {kFormats[1], kFormats[3]}) {
        SCOPED_TRACE(format.name);
        TempFolder folder;
        const std::string archive = folder / format.name;
        ASSERT_TRUE(test::WriteArchive(archive, format.format,
            {{"first.swf", BytesOf("FWS first")}, {"filler.bin", {}, 16 * kMiB},
                {"after.swf", BytesOf("FWS after")}}));
        // Under 1 MiB the listing stops after first.swf and reports the bomb; unbounded it lists
        // both movies, since filler.bin is not a movie.
        const ArchiveListing bounded = ListArchive(archive, kMiB);
        ASSERT_EQ(bounded.entries.size(), 1u);
        EXPECT_EQ(bounded.failure, bomb);
        const ArchiveListing listing = ListArchive(archive);
        EXPECT_EQ(listing.failure, "");
        ASSERT_EQ(listing.entries.size(), 2u);
        EXPECT_EQ(Read(archive, listing.entries[1]), "FWS after");
        // Reading after.swf under the bound inflates the filler on the way and so fails with the
        // same bomb reason.
        EXPECT_EQ(Read(archive, listing.entries[1], nullptr, kMiB), "refused: " + bomb);
    }
}

// Each archive is cut to a third of its bytes, and the old listing's last entry is then read from
// the cut copy.
TEST(ArchiveReaderTest, DamagedArchivesFailClearly)
{
    const std::vector<FixtureEntry> entries = NumberedMovies(3);
    for (const Format& format : kFormats) {
        SCOPED_TRACE(format.name);
        TempFolder folder;
        const std::string whole = folder / format.name;
        ASSERT_TRUE(test::WriteArchive(whole, format.format, entries));
        const ArchiveListing listing = ListArchive(whole);
        ASSERT_EQ(listing.entries.size(), 3u);
        std::vector<std::uint8_t> bytes = test::ReadWholeFile(whole);
        bytes.resize(bytes.size() / 3);
        const std::string cut = folder.WriteFile(std::string("cut-") + format.name, bytes);
        const ArchiveListing damaged = ListArchive(cut);
        EXPECT_NE(damaged.failure, "");
        EXPECT_LT(damaged.entries.size(), 3u);
        // rfind with position 0 checks only that the result starts with "refused: ".
        EXPECT_NE(Read(cut, listing.entries.back()).rfind("refused: ", 0), std::string::npos);
    }
    TempFolder folder;
    // An empty file and plain text named .zip must fail to list and yield no entries.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"empty.zip", ""}, {"text.zip", "this is no archive at all"}}) {
        const ArchiveListing listing = ListArchive(folder.WriteFile(name, BytesOf(bytes)));
        EXPECT_NE(listing.failure, "") << name;
        EXPECT_TRUE(listing.entries.empty());
    }
    // A missing path and a directory fail with the system's error text.
    EXPECT_EQ(ListArchive(folder / "missing.zip").failure, "No such file or directory");
    EXPECT_EQ(ListArchive(folder.path()).failure, "Is a directory");
}

} // namespace
} // namespace wavelory

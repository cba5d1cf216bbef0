// TagLib's view of an open file: reads and writes at its own position, and
// insertions and removals that move a tail longer than one piece, held to
// the same edits made on a copy in memory.
#include "core/transcode/FileDescriptorStream.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::TempFolder;
using Bytes = std::vector<std::uint8_t>;

TagLib::ByteVector Block(std::size_t size, char fill)
{
    return TagLib::ByteVector(static_cast<unsigned int>(size), fill);
}

Bytes Counting(std::size_t size)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 251);
    return bytes;
}

// Edits of a file over two pieces long (a piece is 1 MiB), each at the
// start, inside and at the end.
TEST(FileDescriptorStreamTest, EditsMatchTheSameEditsInMemory)
{
    constexpr std::size_t kSize = (std::size_t{1} << 21) + 12345;
    const struct {
        const char* name;
        unsigned long start;
        unsigned long replace; // for an insertion; the length removed otherwise
        std::size_t inserted; // nothing inserted: a removal
        bool insertion;
    } cases[] = {
        {"grows at the start", 0, 0, 4000, true},
        {"grows inside, replacing some", 777777, 10, 3, true},
        {"overwrites in place", 5, 100, 100, true},
        {"shrinks inside", 1000, 5000, 20, true},
        {"grows at the end", kSize, 0, 99, true},
        {"removes at the start", 0, 100000, 0, false},
        {"removes inside", 1500000, 1, 0, false},
        {"removes past the end", kSize - 10, 1000, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        Bytes expected = Counting(kSize);
        const std::string path = folder.WriteFile("data", expected);
        std::optional<File> file = File::CreateOrReplace(path + ".copy");
        ASSERT_TRUE(file && file->Write(expected.data(), expected.size()));
        FileDescriptorStream stream(*file);
        const auto at = static_cast<std::ptrdiff_t>(c.start);
        if (c.insertion) {
            const TagLib::ByteVector data = Block(c.inserted, '\x7f');
            stream.insert(data, c.start, c.replace);
            const auto end = std::min<std::ptrdiff_t>(at + static_cast<std::ptrdiff_t>(c.replace),
                static_cast<std::ptrdiff_t>(expected.size()));
            expected.erase(expected.begin() + at, expected.begin() + end);
            expected.insert(expected.begin() + at, data.begin(), data.end());
            EXPECT_EQ(stream.tell(), static_cast<long>(c.start + c.inserted));
        } else {
            stream.removeBlock(c.start, c.replace);
            const auto end = std::min<std::ptrdiff_t>(at + static_cast<std::ptrdiff_t>(c.replace),
                static_cast<std::ptrdiff_t>(expected.size()));
            expected.erase(expected.begin() + at, expected.begin() + end);
        }
        EXPECT_FALSE(stream.Failed());
        EXPECT_EQ(stream.length(), static_cast<long>(expected.size()));
        file->Close();
        EXPECT_TRUE(test::ReadWholeFile(path + ".copy") == expected);
    }
}

TEST(FileDescriptorStreamTest, ReadsAndWritesAtItsOwnPosition)
{
    TempFolder folder;
    std::optional<File> file = File::CreateOrReplace(folder / "data");
    ASSERT_TRUE(file && file->Write("0123456789", 10));
    FileDescriptorStream stream(*file);
    EXPECT_EQ(stream.tell(), 0);
    EXPECT_EQ(stream.readBlock(4), TagLib::ByteVector("0123"));
    stream.seek(2, TagLib::IOStream::Current);
    EXPECT_EQ(stream.readBlock(2), TagLib::ByteVector("67"));
    stream.seek(-3, TagLib::IOStream::End);
    // A length past the end gives what there is, and no more is held.
    EXPECT_EQ(stream.readBlock(1u << 30), TagLib::ByteVector("789"));
    EXPECT_EQ(stream.readBlock(10), TagLib::ByteVector());
    stream.seek(1);
    stream.writeBlock("ab");
    EXPECT_EQ(stream.tell(), 3);
    stream.truncate(5);
    EXPECT_FALSE(stream.Failed());
    // The file's own offset is where the writer left it.
    EXPECT_EQ(file->Position(), 10u);
    file->Close();
    const Bytes expected = {'0', 'a', 'b', '3', '4'};
    EXPECT_EQ(test::ReadWholeFile(folder / "data"), expected);
}

TEST(FileDescriptorStreamTest, AFailedWriteIsRemembered)
{
    TempFolder folder;
    const Bytes bytes = Counting(1000);
    std::optional<File> file = File::OpenForReading(folder.WriteFile("data", bytes));
    ASSERT_TRUE(file);
    FileDescriptorStream stream(*file);
    stream.insert(Block(10, 'x'), 0, 0);
    EXPECT_TRUE(stream.Failed());
    EXPECT_NE(file->Error(), 0);
    // Nothing is tried after the failure.
    stream.seek(0);
    EXPECT_EQ(stream.readBlock(10), TagLib::ByteVector());
    file->Close();
    EXPECT_EQ(test::ReadWholeFile(folder / "data"), bytes);
}

} // namespace
} // namespace wavelory

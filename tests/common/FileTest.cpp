#include "core/common/File.h"

#include "tests/support/TempFolder.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace wavelory {
namespace {

using test::ReadWholeFile;
using test::TempFolder;

TEST(FileTest, WriteReadSeekAndPatch)
{
    TempFolder folder;
    const std::string path = folder / "a.bin";
    {
        std::optional<File> file = File::CreateOrReplace(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write("hello world", 11));
        EXPECT_EQ(file->Size(), 11u);
        ASSERT_TRUE(file->WriteAt(0, "J", 1)); // patching keeps the offset
        ASSERT_TRUE(file->Write("!", 1));
        ASSERT_TRUE(file->Seek(6));
        char word[5] = {};
        EXPECT_EQ(file->Read(word, sizeof word), 5u);
        EXPECT_EQ(std::string(word, 5), "world");
        EXPECT_EQ(file->Read(word, sizeof word), 1u); // "!" then the end
        EXPECT_EQ(file->ReadAt(100, word, sizeof word), 0u);
        EXPECT_TRUE(file->Flush());
    }
    const std::vector<std::uint8_t> expected = {
        'J', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'};
    EXPECT_EQ(ReadWholeFile(path), expected);

    // Creating again replaces the contents.
    std::optional<File> again = File::CreateOrReplace(path);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Size(), 0u);
    ASSERT_TRUE(again->Truncate(10));
    EXPECT_EQ(again->Size(), 10u);
}

// Every failure says why, in the system's error number: an open through its
// out-parameter, a call on an open file through Error(), which keeps the
// first.
TEST(FileTest, OpenFailuresAndClosedFiles)
{
    TempFolder folder;
    int error = 0;
    EXPECT_FALSE(File::OpenForReading(folder / "missing.swf", &error));
    EXPECT_EQ(error, ENOENT);
    EXPECT_FALSE(File::OpenForReading(folder.path(), &error)); // a folder is no file
    EXPECT_EQ(error, EISDIR);
    EXPECT_FALSE(File::CreateOrReplace(folder / "missing/out.wav", &error));
    EXPECT_EQ(error, ENOENT);
    // Only regular files: a FIFO must not block the open.
    ASSERT_EQ(mkfifo((folder / "pipe.swf").c_str(), 0600), 0);
    EXPECT_FALSE(File::OpenForReading(folder / "pipe.swf", &error));
    EXPECT_EQ(error, ENXIO);
    EXPECT_FALSE(File::CreateOrReplace(folder / "pipe.swf"));

    const std::string path = folder.WriteFile("x.bin", {1, 2, 3});
    std::optional<File> input = File::OpenForReading(path);
    ASSERT_TRUE(input);
    EXPECT_EQ(input->Error(), 0);
    EXPECT_FALSE(input->Write("x", 1)); // read only
    EXPECT_EQ(input->Error(), EBADF);

    File moved = std::move(*input);
    EXPECT_FALSE(input->IsOpen());
    EXPECT_EQ(moved.Error(), EBADF);
    moved.Close();
    char byte;
    EXPECT_FALSE(moved.Read(&byte, 1));
    EXPECT_FALSE(moved.Size());
    EXPECT_FALSE(moved.Write("x", 1));

    // A write past the file size limit fails as on a full disk.
    std::optional<File> output = File::CreateNew(folder / "big.bin");
    ASSERT_TRUE(output);
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 10;
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = output->Write("0123456789abcdef", 16);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(output->Error(), EFBIG);
    EXPECT_FALSE(output->Seek(UINT64_MAX));
    EXPECT_EQ(output->Error(), EFBIG); // the first stays
}

// A movie appended to another file reads as a file of its own: reads,
// sizes and positions count in the range and stop at its end, for the
// current offset as for ReadAt, and a duplicate keeps the range.
TEST(FileTest, RestrictedRangeReadsAsAFileOfItsOwn)
{
    TempFolder folder;
    const std::string path = folder / "projector.bin";
    {
        std::optional<File> file = File::CreateOrReplace(path);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write("stub:MOVIE:trailer", 18));
    }
    std::optional<File> file = File::OpenForReading(path);
    ASSERT_TRUE(file);
    file->Restrict(5, 5);
    EXPECT_EQ(file->Size(), 5u);
    EXPECT_EQ(file->Position(), 0u);
    char bytes[16] = {};
    EXPECT_EQ(file->Read(bytes, sizeof bytes), 5u);
    EXPECT_EQ(std::string(bytes, 5), "MOVIE");
    EXPECT_EQ(file->Position(), 5u);
    EXPECT_EQ(file->Read(bytes, sizeof bytes), 0u);
    EXPECT_EQ(file->ReadAt(3, bytes, sizeof bytes), 2u);
    EXPECT_EQ(std::string(bytes, 2), "IE");
    EXPECT_EQ(file->ReadAt(5, bytes, 1), 0u);
    EXPECT_EQ(file->ReadAt(UINT64_MAX - 2, bytes, 1), 0u);
    ASSERT_TRUE(file->Seek(1));
    std::optional<File> copy = file->Duplicate();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->Size(), 5u);
    EXPECT_EQ(copy->ReadAt(0, bytes, sizeof bytes), 5u);

    // A range past the end of the file holds what the file has of it.
    file->Restrict(15, 100);
    EXPECT_EQ(file->Size(), 3u);
    file->Restrict(40, 2);
    EXPECT_EQ(file->Size(), 0u);
    EXPECT_EQ(file->Read(bytes, sizeof bytes), 0u);
}

TEST(FileTest, InMemoryHoldsTheBytesFromTheStart)
{
    const std::vector<std::uint8_t> bytes = {'F', 'W', 'S', 9, 0, 1};
    std::optional<File> file = File::InMemory(bytes);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->Size(), bytes.size());
    std::vector<std::uint8_t> back(10);
    EXPECT_EQ(file->Read(back.data(), back.size()), bytes.size());
    back.resize(bytes.size());
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(File::InMemory({}));
}

// A file in memory read once gives back what was read, whole megabytes at
// a time, and keeps the rest.
TEST(FileTest, DiscardingWhatIsReadFreesTheMemoryBehind)
{
    std::vector<std::uint8_t> bytes(3 << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i % 251 + 1);
    std::optional<File> file = File::InMemory(bytes);
    ASSERT_TRUE(file);
    struct stat before { };
    ASSERT_EQ(::fstat(file->Descriptor(), &before), 0);
    file->DiscardWhatIsRead();
    std::vector<std::uint8_t> read((2 << 20) + 100);
    ASSERT_EQ(file->Read(read.data(), read.size()), read.size());
    EXPECT_TRUE(std::equal(read.begin(), read.end(), bytes.begin()));
    struct stat after { };
    ASSERT_EQ(::fstat(file->Descriptor(), &after), 0);
    EXPECT_LT(after.st_blocks, before.st_blocks);
    EXPECT_EQ(file->Size(), bytes.size());
    std::uint8_t byte = 0xEE;
    EXPECT_EQ(file->ReadAt(0, &byte, 1), 1u);
    EXPECT_EQ(byte, 0);
    std::vector<std::uint8_t> rest(bytes.size());
    ASSERT_EQ(file->Read(rest.data(), rest.size()), bytes.size() - read.size());
    EXPECT_TRUE(std::equal(
        bytes.begin() + static_cast<std::ptrdiff_t>(read.size()), bytes.end(), rest.begin()));
}

} // namespace
} // namespace wavelory

#include "core/common/File.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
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

TEST(FileTest, OpenFailuresAndClosedFiles)
{
    TempFolder folder;
    EXPECT_FALSE(File::OpenForReading(folder / "missing.swf"));
    EXPECT_FALSE(File::OpenForReading(folder.path())); // a folder is no file
    EXPECT_FALSE(File::CreateOrReplace(folder / "missing/out.wav"));
    // Only regular files: a FIFO must not block the open.
    ASSERT_EQ(mkfifo((folder / "pipe.swf").c_str(), 0600), 0);
    EXPECT_FALSE(File::OpenForReading(folder / "pipe.swf"));
    EXPECT_FALSE(File::CreateOrReplace(folder / "pipe.swf"));

    const std::string path = folder.WriteFile("x.bin", {1, 2, 3});
    std::optional<File> input = File::OpenForReading(path);
    ASSERT_TRUE(input);
    EXPECT_FALSE(input->Write("x", 1)); // read only

    File moved = std::move(*input);
    EXPECT_FALSE(input->IsOpen());
    moved.Close();
    char byte;
    EXPECT_FALSE(moved.Read(&byte, 1));
    EXPECT_FALSE(moved.Size());
    EXPECT_FALSE(moved.Write("x", 1));
}

} // namespace
} // namespace wavelory

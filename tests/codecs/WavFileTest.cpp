#include "core/codecs/WavFile.h"

#include "core/codecs/WavWriter.h"
#include "core/common/File.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace wavelory {
namespace {

using test::Bytes;
using test::ReadWholeFile;
using test::U16At;
using test::U32At;

Bytes Tail(const Bytes& bytes, std::size_t from)
{
    return from >= bytes.size() ? Bytes{} : Bytes(bytes.begin() + from, bytes.end());
}

// The header and length only: some files here are sparse and 4 GiB long.
struct HeaderAndSize {
    Bytes header;
    std::uint64_t size = 0;
};

HeaderAndSize ReadHeader(const std::string& path)
{
    HeaderAndSize result;
    std::optional<File> file = File::OpenForReading(path);
    if (!file)
        return result;
    result.header.resize(kWavHeaderSize);
    const std::optional<std::size_t> got = file->ReadAt(0, result.header.data(), kWavHeaderSize);
    result.header.resize(got.value_or(0));
    result.size = file->Size().value_or(0);
    return result;
}

// Stereo, 16 bits, 44100 Hz, as created: both sizes hold the placeholder 4.
const Bytes kStereo16Header44100 = {'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm',
    't', ' ', 16, 0, 0, 0, 1, 0, 2, 0, 0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0, 4, 0, 16, 0, 'd', 'a',
    't', 'a', 4, 0, 0, 0};

TEST(WavFormatTest, FillsFieldsFromChannelsBitsAndRate)
{
    struct Case {
        bool stereo;
        std::uint16_t bits;
        std::uint32_t rate;
        std::uint16_t channels;
        std::uint32_t avg;
        std::uint16_t align;
    };
    const Case cases[] = {
        {false, 16, 22050, 1, 44100, 2},
        {true, 8, 11025, 2, 22050, 2},
        {false, 16, 16000, 1, 32000, 2},
        {true, 16, 44100, 2, 176400, 4},
        {false, 8, 5512, 1, 5512, 1},
        // Remainders are dropped: 12 * 11025 / 8 = 16537.5, 12 / 8 = 1.5.
        {false, 12, 11025, 1, 16537, 1},
        // The product wraps at 32 bits: 2 * 16 * 3e8 = 9.6e9.
        {true, 16, 300000000, 2, 126258176, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stereo << " " << c.bits << " " << c.rate);
        const WavFormat format = MakeWavFormat(c.stereo, c.bits, c.rate);
        EXPECT_EQ(format.formatTag, kWavFormatPcm);
        EXPECT_EQ(format.channels, c.channels);
        EXPECT_EQ(format.sampleRate, c.rate);
        EXPECT_EQ(format.avgBytesPerSecond, c.avg);
        EXPECT_EQ(format.blockAlign, c.align);
        EXPECT_EQ(format.bitsPerSample, c.bits);
    }
}

TEST(WavDataLimitTest, IsTheLargestWholeBlockSizeWhoseRiffSizeFits)
{
    EXPECT_EQ(WavDataLimit(1), 0xFFFFFFDBu);
    EXPECT_EQ(WavDataLimit(2), 0xFFFFFFDAu);
    EXPECT_EQ(WavDataLimit(4), 0xFFFFFFD8u);
    for (std::uint16_t align : {0, 1, 2, 3, 4, 6, 7, 1000, 65535}) {
        SCOPED_TRACE(align);
        const std::uint64_t block = align == 0 ? 1 : align;
        const std::uint64_t limit = WavDataLimit(align);
        EXPECT_EQ(limit % block, 0u);
        EXPECT_LE(limit + 36, 0xFFFFFFFFu);
        EXPECT_GT(limit + block + 36, 0xFFFFFFFFu);
    }
}

class WavFileTest : public testing::Test {
protected:
    test::TempFolder folder_;
};

TEST_F(WavFileTest, UnfinishedFileKeepsPlaceholders)
{
    const std::string path = folder_ / "a.wav";
    {
        std::optional<File> file = CreateWavFile(path, true, 16, 44100);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Write("\x01\x02\x03\x04", 4));
    }
    Bytes expected = kStereo16Header44100;
    expected.insert(expected.end(), {1, 2, 3, 4});
    EXPECT_EQ(ReadWholeFile(path), expected);
}

TEST_F(WavFileTest, FinishWritesSizesFromFileLength)
{
    for (std::size_t dataSize : {0u, 3u, 1000u}) {
        SCOPED_TRACE(dataSize);
        const std::string path = folder_ / "a.wav";
        std::optional<File> file = CreateWavFile(path, true, 16, 44100);
        ASSERT_TRUE(file);
        Bytes data(dataSize);
        for (std::size_t i = 0; i < dataSize; ++i)
            data[i] = static_cast<std::uint8_t>(i * 7);
        ASSERT_TRUE(file->Write(data.data(), data.size()));

        ASSERT_TRUE(FinishWavFile(*file));
        EXPECT_FALSE(file->IsOpen());

        const Bytes bytes = ReadWholeFile(path);
        ASSERT_EQ(bytes.size(), 44 + dataSize); // no pad byte after odd data
        EXPECT_EQ(U32At(bytes, 4), 36 + dataSize);
        EXPECT_EQ(U32At(bytes, 40), dataSize);
        // Everything else is as created.
        EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 40),
            Bytes(kStereo16Header44100.begin() + 8, kStereo16Header44100.begin() + 40));
        EXPECT_EQ(Tail(bytes, 44), data);
    }
}

TEST_F(WavFileTest, CreateReplacesExistingFile)
{
    const std::string path = folder_.WriteFile("a.wav", Bytes(100, 'x'));
    std::optional<File> file = CreateWavFile(path, true, 16, 44100);
    ASSERT_TRUE(file);
    file.reset();
    EXPECT_EQ(ReadWholeFile(path), kStereo16Header44100);
}

TEST_F(WavFileTest, CreateInMissingFolderFails)
{
    const std::string path = folder_ / "missing/a.wav";
    EXPECT_FALSE(CreateWavFile(path, false, 16, 22050));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "missing"));
}

TEST_F(WavFileTest, FinishRefusesFileShorterThanHeader)
{
    const std::string path = folder_ / "short.wav";
    std::optional<File> file = File::CreateOrReplace(path);
    ASSERT_TRUE(file);
    ASSERT_TRUE(file->Write("0123456789", 10));
    EXPECT_FALSE(FinishWavFile(*file));
    EXPECT_FALSE(file->IsOpen());
    EXPECT_EQ(ReadWholeFile(path), Bytes({'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'}));
}

// Sparse files stand in for 4 GiB of samples.
TEST_F(WavFileTest, FinishCutsDataToTheLimitOfTheSizeFields)
{
    struct Case {
        bool stereo;
        std::uint16_t bits;
        std::uint64_t dataSize;
        std::uint64_t finishedDataSize;
    };
    const Case cases[] = {
        {true, 16, 0x100000006, 0xFFFFFFD8}, // cut to whole 4-byte blocks
        {false, 16, 0xFFFFFFDB, 0xFFFFFFDA}, // one byte over for 2-byte blocks
        {false, 8, 0xFFFFFFDC, 0xFFFFFFDB},
        {false, 8, 0xFFFFFFDB, 0xFFFFFFDB}, // exactly at the limit: untouched
        {true, 16, 0xFFFFFFD7, 0xFFFFFFD7}, // below: a partial block is kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.stereo << " " << c.bits << " " << c.dataSize);
        const std::string path = folder_ / "big.wav";
        std::optional<File> file = CreateWavFile(path, c.stereo, c.bits, 44100);
        ASSERT_TRUE(file);
        ASSERT_TRUE(file->Truncate(kWavHeaderSize + c.dataSize));
        ASSERT_TRUE(FinishWavFile(*file));

        const HeaderAndSize read = ReadHeader(path);
        ASSERT_EQ(read.header.size(), kWavHeaderSize);
        EXPECT_EQ(read.size, kWavHeaderSize + c.finishedDataSize);
        EXPECT_EQ(U32At(read.header, 4), c.finishedDataSize + 36);
        EXPECT_EQ(U32At(read.header, 40), c.finishedDataSize);
        ASSERT_TRUE(std::filesystem::remove(path));
    }
}

class WavWriterTest : public testing::Test {
protected:
    test::TempFolder folder_;
};

TEST_F(WavWriterTest, OpenWritesTheHeaderOfCreateWavFile)
{
    struct Case {
        bool stereo;
        std::uint16_t bits;
        std::uint32_t rate;
    };
    for (const Case& c : {Case{true, 16, 44100}, Case{false, 8, 11025}, Case{true, 8, 5512}}) {
        SCOPED_TRACE(testing::Message() << c.stereo << " " << c.bits << " " << c.rate);
        test::TempFolder folder;
        WavWriter writer;
        ASSERT_TRUE(writer.Open(folder / "writer.wav", c.stereo, c.bits, c.rate));
        EXPECT_TRUE(writer.IsOpen());
        EXPECT_EQ(writer.Format(), MakeWavFormat(c.stereo, c.bits, c.rate));
        ASSERT_TRUE(CreateWavFile(folder / "created.wav", c.stereo, c.bits, c.rate));
        EXPECT_EQ(ReadWholeFile(folder / "writer.wav"), ReadWholeFile(folder / "created.wav"));
    }
}

TEST_F(WavWriterTest, StereoInterleavesLeftAndRight)
{
    const std::string path = folder_ / "a.wav";
    WavWriter writer;
    ASSERT_TRUE(writer.Open(path, true, 16, 44100));
    const std::int16_t left1[] = {1, 2}, right1[] = {3, 4};
    const std::int16_t left2[] = {-1}, right2[] = {0x1234};
    EXPECT_TRUE(writer.WriteSamples(left1, right1, 2));
    EXPECT_TRUE(writer.WriteSamples(left2, right2, 1));
    EXPECT_EQ(writer.DataSize(), 12u);
    EXPECT_TRUE(writer.Close());
    EXPECT_FALSE(writer.IsOpen());

    const Bytes bytes = ReadWholeFile(path);
    EXPECT_EQ(Tail(bytes, 44), Bytes({1, 0, 3, 0, 2, 0, 4, 0, 0xFF, 0xFF, 0x34, 0x12}));
    EXPECT_EQ(U32At(bytes, 4), 48u);
    EXPECT_EQ(U32At(bytes, 40), 12u);
}

TEST_F(WavWriterTest, MonoWritesSixteenBitLeftSamplesWhateverTheBits)
{
    const std::string path = folder_ / "a.wav";
    WavWriter writer;
    ASSERT_TRUE(writer.Open(path, false, 8, 11025));
    const std::int16_t left[] = {0x0102, -2};
    EXPECT_TRUE(writer.WriteSamples(left, nullptr, 2)); // right is never read
    EXPECT_TRUE(writer.WriteSamples(left, nullptr, 0));
    EXPECT_TRUE(writer.Close());

    const Bytes bytes = ReadWholeFile(path);
    EXPECT_EQ(Tail(bytes, 44), Bytes({0x02, 0x01, 0xFE, 0xFF}));
    EXPECT_EQ(U16At(bytes, 32), 1u); // the header still says 8 bits
    EXPECT_EQ(U16At(bytes, 34), 8u);
    EXPECT_EQ(U32At(bytes, 40), 4u);
}

TEST_F(WavWriterTest, FinishesOnDestructionAndOnReopen)
{
    const std::int16_t left[] = {5}, right[] = {6};
    {
        WavWriter writer;
        ASSERT_TRUE(writer.Open(folder_ / "first.wav", true, 16, 44100));
        EXPECT_TRUE(writer.WriteSamples(left, right, 1));
        ASSERT_TRUE(writer.Open(folder_ / "second.wav", false, 16, 22050));
        EXPECT_TRUE(writer.WriteSamples(left, nullptr, 1));
        EXPECT_EQ(writer.DataSize(), 2u);
    }
    const Bytes first = ReadWholeFile(folder_ / "first.wav");
    EXPECT_EQ(U32At(first, 4), 40u);
    EXPECT_EQ(U32At(first, 40), 4u);
    const Bytes second = ReadWholeFile(folder_ / "second.wav");
    EXPECT_EQ(U32At(second, 4), 38u);
    EXPECT_EQ(U32At(second, 40), 2u);
}

TEST_F(WavWriterTest, FinishesTheFileOnlyOnce)
{
    const std::string path = folder_ / "a.wav";
    {
        WavWriter writer;
        ASSERT_TRUE(writer.Open(path, true, 16, 44100));
        EXPECT_TRUE(writer.Close());
        folder_.WriteFile("a.wav", {'x', 'y', 'z'});
        EXPECT_TRUE(writer.Close());
    }
    EXPECT_EQ(ReadWholeFile(path), Bytes({'x', 'y', 'z'}));
}

TEST_F(WavWriterTest, FailedOpenLeavesWriterClosed)
{
    WavWriter writer;
    EXPECT_FALSE(writer.Open(folder_ / "missing/a.wav", true, 16, 44100));
    EXPECT_FALSE(writer.IsOpen());
    const std::int16_t left[] = {1}, right[] = {2};
    EXPECT_FALSE(writer.WriteSamples(left, right, 1));
    EXPECT_TRUE(writer.Close());
    EXPECT_TRUE(folder_.List().empty());
}

// The name was free when it was chosen; a file that took it since is kept.
TEST_F(WavWriterTest, NeverReplacesWhatHasTheName)
{
    const Bytes theirs = {'t', 'h', 'e', 'i', 'r', 's'};
    const std::string taken = folder_.WriteFile("taken.wav", theirs);
    std::filesystem::create_symlink(folder_ / "nowhere.wav", folder_ / "dangling.wav");
    WavWriter writer;
    EXPECT_FALSE(writer.Open(taken, true, 16, 44100));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_FALSE(writer.Open(folder_ / "dangling.wav", true, 16, 44100));
    EXPECT_TRUE(writer.Close());
    EXPECT_EQ(ReadWholeFile(taken), theirs);
    EXPECT_EQ(folder_.List(), std::vector<std::string>({"dangling.wav", "taken.wav"}));
}

TEST_F(WavWriterTest, StopsAtTheDataLimit)
{
    {
        WavWriter writer;
        ASSERT_TRUE(writer.Open(folder_ / "default.wav", true, 16, 44100));
        EXPECT_EQ(writer.DataLimit(), WavDataLimit(4));
    }

    const std::string path = folder_ / "a.wav";
    WavWriter writer(10);
    ASSERT_TRUE(writer.Open(path, true, 16, 44100));
    EXPECT_EQ(writer.DataLimit(), 10u);
    const std::int16_t left1[] = {1}, right1[] = {2};
    const std::int16_t left2[] = {3, 5}, right2[] = {4, 6};
    EXPECT_TRUE(writer.WriteSamples(left1, right1, 1));
    EXPECT_FALSE(writer.WriteSamples(left2, right2, 2)); // only the first frame fits
    EXPECT_FALSE(writer.WriteSamples(left1, right1, 1));
    EXPECT_TRUE(writer.WriteSamples(left1, right1, 0));
    EXPECT_EQ(writer.DataSize(), 8u);
    EXPECT_TRUE(writer.Close());

    const Bytes bytes = ReadWholeFile(path);
    EXPECT_EQ(Tail(bytes, 44), Bytes({1, 0, 2, 0, 3, 0, 4, 0}));
    EXPECT_EQ(U32At(bytes, 40), 8u);
}

} // namespace
} // namespace wavelory

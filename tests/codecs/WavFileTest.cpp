/*
 * Checks the WAV header helpers: the PCM fields MakeWavFormat derives, the data-size cap from
 * WavDataLimit, and a header round trip. The header is written with WriteWavHeader and
 * WriteWavSizes to a real file in a temporary folder. Its 44 bytes are read back with ReadAt and
 * must parse to the same format and size. A copy with any one field altered must parse to nothing.
 */
#include "core/codecs/WavFile.h"

#include "tests/support/TempFolder.h"

#include <array>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

TEST(WavFormatTest, FillsFieldsFromChannelsBitsAndRate)
{
    // One expected format per row: avg is channels times bits times rate over 8, and align is
    // channels times bits over 8.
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
    // For the wrapping row, 9.6e9 less 2^33 leaves 1010065408, and that over 8 is the expected
    // 126258176, so the division comes after the 32-bit product.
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

// The RIFF size is the data size plus 36 header bytes. 0xFFFFFFFF less 36 is 0xFFFFFFDB, which
// rounds down to a multiple of the alignment: ...DA for 2 and ...D8 for 4.
TEST(WavDataLimitTest, IsTheLargestWholeBlockSizeWhoseRiffSizeFits)
{
    EXPECT_EQ(WavDataLimit(1), 0xFFFFFFDBu);
    EXPECT_EQ(WavDataLimit(2), 0xFFFFFFDAu);
    EXPECT_EQ(WavDataLimit(4), 0xFFFFFFD8u);
    for (std::uint16_t align : {0, 1, 2, 3, 4, 6, 7, 1000, 65535}) {
        SCOPED_TRACE(align);
        // An alignment of 0 is expected to act as 1, so the checks below never divide by zero.
        const std::uint64_t block = align == 0 ? 1 : align;
        const std::uint64_t limit = WavDataLimit(align);
        EXPECT_EQ(limit % block, 0u);
        EXPECT_LE(limit + 36, 0xFFFFFFFFu);
        // One more whole block must overflow, so the limit is the largest that fits, not just one
        // that fits.
        EXPECT_GT(limit + block + 36, 0xFFFFFFFFu);
    }
}

// A header as the program writes it is read back whole; one of any other
// layout or PCM shape is not.
TEST(WavHeaderTest, ReadsBackTheProgramsHeaderOnly)
{
    test::TempFolder folder;
    std::optional<File> file = File::CreateOrReplace(folder / "a.wav");
    ASSERT_TRUE(file);
    const WavFormat format = MakeWavFormat(true, 16, 22050);
    ASSERT_TRUE(WriteWavHeader(*file, format));
    ASSERT_TRUE(WriteWavSizes(*file, 4000));
    std::array<std::uint8_t, kWavHeaderSize> written{};
    ASSERT_EQ(file->ReadAt(0, written.data(), written.size()), written.size());
    EXPECT_EQ(ReadWavHeader(written), (WavHeader{format, 4000}));

    // Each change touches one field of the canonical layout: the ids at 0 and 8, the fmt size at
    // 16, then tag, channels, rate, block align and bits at 20, 22, 24, 32 and 34, and the data id
    // at 36.
    const std::pair<const char*, std::function<void(std::array<std::uint8_t, 44>&)>> changes[] = {
        {"no RIFF",
            [](auto& h) {
                h[0] = 'X';
            }},
        {"no WAVE",
            [](auto& h) {
                h[8] = 'X';
            }},
        {"a longer fmt chunk",
            [](auto& h) {
                h[16] = 18;
            }},
        {"IEEE float",
            [](auto& h) {
                h[20] = 3;
            }},
        {"3 channels",
            [](auto& h) {
                h[22] = 3;
            }},
        {"no rate",
            [](auto& h) {
                h[24] = h[25] = h[26] = h[27] = 0;
            }},
        {"block align 3",
            [](auto& h) {
                h[32] = 3;
            }},
        {"24 bits",
            [](auto& h) {
                h[34] = 24;
            }},
        {"no data chunk next",
            [](auto& h) {
                h[36] = 'L';
            }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        std::array<std::uint8_t, kWavHeaderSize> header = written;
        change(header);
        EXPECT_EQ(ReadWavHeader(header), std::nullopt);
    }
}

} // namespace
} // namespace wavelory

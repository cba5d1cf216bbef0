#include "core/transcode/FlacSink.h"

#include "core/common/File.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlacFiles.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::TempFolder;

// The sink fed `pcm` of `format` in pieces of `piece` bytes, read back with
// libFLAC's decoder.
std::optional<test::DecodedFlac> RoundTrip(
    const PcmFormat& format, const Bytes& pcm, std::size_t piece)
{
    TempFolder folder;
    const std::string path = folder / "out.flac";
    std::optional<File> file = File::CreateOrReplace(path);
    EXPECT_TRUE(file);
    {
        FlacSink sink(*file);
        EXPECT_TRUE(sink.Begin(format));
        // Whole frames per piece, as decoders hand them on.
        const std::size_t step =
            std::max<std::size_t>(1, piece / format.FrameBytes()) * format.FrameBytes();
        for (std::size_t at = 0; at < pcm.size(); at += step) {
            const std::size_t end = std::min(pcm.size(), at + step);
            EXPECT_TRUE(sink.Write({pcm.data() + at, end - at}));
        }
        EXPECT_TRUE(sink.Finish());
        EXPECT_EQ(sink.Frames(), pcm.size() / format.FrameBytes());
    }
    file->Close();
    return test::DecodeFlac(test::ReadWholeFile(path));
}

Bytes Pcm16Bytes(const std::vector<std::int16_t>& samples)
{
    Bytes bytes;
    for (const std::int16_t sample : samples)
        test::AppendU16(bytes, static_cast<std::uint16_t>(sample));
    return bytes;
}

// Every sample comes back as it went in (8-bit ones widened, of more than
// two channels the first two), and the STREAMINFO, completed after the
// last frame, says how many there are and carries their MD5.
TEST(FlacSinkTest, DecodesBackToTheSamplesItWasGiven)
{
    const std::size_t frames = 3 * FlacSink::kBlockFrames + 123;
    const std::vector<std::int16_t> stereo = test::Sines(frames, 2, 44100, {440, 660});
    const std::vector<std::int16_t> triple = test::Sines(frames, 3, 8000, {300, 500, 700});
    std::vector<std::int16_t> firstTwo;
    for (std::size_t i = 0; i < frames; ++i)
        firstTwo.insert(firstTwo.end(), {triple[i * 3], triple[i * 3 + 1]});
    Bytes eightBit;
    std::vector<std::int16_t> widened;
    for (std::size_t i = 0; i < frames; ++i) {
        eightBit.push_back(static_cast<std::uint8_t>(i * 7));
        widened.push_back(
            static_cast<std::int16_t>((static_cast<int>(eightBit.back()) - 128) * 256));
    }
    const struct {
        const char* name;
        PcmFormat format;
        Bytes pcm;
        unsigned channels;
        std::vector<std::int16_t> expected;
    } cases[] = {
        {"16-bit stereo", {44100, 2, 16}, Pcm16Bytes(stereo), 2, stereo},
        {"16-bit mono", {22050, 1, 16}, Pcm16Bytes(test::Sines(frames, 1, 22050, {440})), 1,
            test::Sines(frames, 1, 22050, {440})},
        {"8-bit mono", {11025, 1, 8}, eightBit, 1, widened},
        {"three channels", {8000, 3, 16}, Pcm16Bytes(triple), 2, firstTwo},
    };
    for (const auto& c : cases) {
        for (const std::size_t piece : {std::size_t{1}, std::size_t{1000}, c.pcm.size()}) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const std::optional<test::DecodedFlac> decoded = RoundTrip(c.format, c.pcm, piece);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->sampleRate, c.format.sampleRate);
            EXPECT_EQ(decoded->channels, c.channels);
            EXPECT_EQ(decoded->bitsPerSample, 16u);
            EXPECT_EQ(decoded->totalSamples, frames);
            EXPECT_EQ(decoded->samples, c.expected);
        }
    }
}

TEST(FlacSinkTest, RefusesWhatItCannotWrite)
{
    TempFolder folder;
    std::optional<File> file = File::CreateOrReplace(folder / "out.flac");
    ASSERT_TRUE(file);
    {
        // Not a format of 8 or 16 bits.
        FlacSink sink(*file);
        EXPECT_FALSE(sink.Begin({44100, 2, 24}));
        EXPECT_FALSE(sink.Write(Bytes(4)));
        EXPECT_FALSE(sink.Finish());
    }
    const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        GTEST_SKIP() << "no /dev/full";
    File full = File::FromDescriptor(fd);
    FlacSink sink(full);
    const Bytes pcm = Pcm16Bytes(test::Sines(FlacSink::kBlockFrames * 4, 2, 44100, {440, 660}));
    // libFLAC may hold the first frames back; the failure shows by Finish
    // at the latest, and stays.
    bool ok = sink.Begin({44100, 2, 16});
    ok = ok && sink.Write(pcm);
    EXPECT_FALSE(ok && sink.Finish());
    EXPECT_FALSE(sink.Finish());
}

} // namespace
} // namespace wavelory

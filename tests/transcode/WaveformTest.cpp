#include "core/transcode/Waveform.h"

#include "core/common/File.h"
#include "core/transcode/FlacSink.h"
#include "core/transcode/OutputFileDecoder.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::TempFolder;

constexpr std::size_t kColumns = 1024;
constexpr int kRate = 44100;
constexpr double kAmplitude = 12000;

const std::atomic<bool> kGoOn{false};

std::span<const std::uint8_t> BytesOf(const std::vector<std::int16_t>& samples)
{
    return {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size() * 2};
}

bool WriteFlac16(const std::string& path, const std::vector<std::int16_t>& interleaved,
    unsigned channels, std::uint32_t sampleRate)
{
    std::optional<File> file = File::CreateOrReplace(path);
    if (!file)
        return false;
    FlacSink sink(*file);
    return sink.Begin({sampleRate, channels, 16}) && sink.Write(BytesOf(interleaved)) &&
        sink.Finish();
}

// A second of a stereo tone, then a second of silence.
std::vector<std::int16_t> ToneThenSilence()
{
    std::vector<std::int16_t> samples = test::Sines(kRate, 2, kRate, {440, 660}, kAmplitude);
    samples.resize(samples.size() * 2, 0);
    return samples;
}

// An output of each format holding the tone then the silence, with the
// frames its record counts.
struct Output {
    std::string path;
    OutputFormat format;
    std::uint64_t frames;
};

Output WriteToneThenSilence(const TempFolder& folder, OutputFormat format)
{
    const std::vector<std::int16_t> samples = ToneThenSilence();
    const std::uint64_t frames = samples.size() / 2;
    switch (format) {
    case OutputFormat::Wav:
        EXPECT_TRUE(test::WriteWav16(folder / "out.wav", samples, 2, kRate));
        return {folder / "out.wav", format, frames};
    case OutputFormat::Mp3:
        EXPECT_TRUE(test::WriteMp3(folder / "out.mp3", samples, 2, kRate, 128));
        return {folder / "out.mp3", format, frames};
    case OutputFormat::Flac:
        EXPECT_TRUE(WriteFlac16(folder / "out.flac", samples, 2, kRate));
        return {folder / "out.flac", format, frames};
    case OutputFormat::Aac:
        break;
    }
    // AAC of the same shape: a tone, then as many silent frames.
    test::AdtsToneOptions options;
    options.samples = kRate;
    options.amplitude = kAmplitude / 32768;
    const test::AdtsTone tone = test::EncodeAdtsTone(options);
    Bytes stream = tone.stream;
    const Bytes silence = test::AdtsStream(tone.format, tone.frames);
    stream.insert(stream.end(), silence.begin(), silence.end());
    return {folder.WriteFile("out.aac", stream), format, tone.frames * 2 * 1024};
}

struct Extent {
    int low = 0;
    int high = 0;
};

// The lowest low and highest high of the columns from `first` to `last`,
// as fractions of the whole.
Extent ExtentOf(const std::vector<WaveformPeak>& peaks, double first, double last)
{
    Extent extent;
    const auto begin = static_cast<std::size_t>(first * static_cast<double>(peaks.size()));
    const auto end = static_cast<std::size_t>(last * static_cast<double>(peaks.size()));
    for (std::size_t i = begin; i < end; ++i) {
        extent.low = std::min<int>(extent.low, peaks[i].low);
        extent.high = std::max<int>(extent.high, peaks[i].high);
    }
    return extent;
}

// Every column of the tone's half reaches near the tone's peaks, and every
// column of the silent half stays near zero, whatever format holds them.
TEST(WaveformTest, ShowsTheToneWhereItIsAndSilenceWhereItIs)
{
    for (const OutputFormat format :
        {OutputFormat::Wav, OutputFormat::Mp3, OutputFormat::Flac, OutputFormat::Aac}) {
        SCOPED_TRACE(static_cast<int>(format));
        TempFolder folder;
        const Output output = WriteToneThenSilence(folder, format);
        const Waveform waveform =
            ComputeWaveform(output.path, output.format, output.frames, kColumns, kGoOn);
        ASSERT_EQ(waveform.status, WaveformStatus::Drawn);
        ASSERT_EQ(waveform.peaks.size(), kColumns);
        EXPECT_GE(waveform.frames, output.frames);
        // Each column of the tone holds a whole period of it or more, so
        // reaches its peaks; the lossy codecs may drift a little, and MP3
        // starts with the encoder's and the decoder's delays.
        for (std::size_t i = 32; i < kColumns * 45 / 100; ++i) {
            SCOPED_TRACE(i);
            ASSERT_GT(waveform.peaks[i].high, kAmplitude * 0.85);
            ASSERT_LT(waveform.peaks[i].low, -kAmplitude * 0.85);
        }
        const Extent silent = ExtentOf(waveform.peaks, 0.56, 1.0);
        EXPECT_LT(silent.high, 100);
        EXPECT_GT(silent.low, -100);
    }
}

// The lossless outputs give back exactly the samples' extremes.
TEST(WaveformTest, LosslessFormatsGiveTheExactPeaks)
{
    TempFolder folder;
    std::vector<std::int16_t> samples(2 * 1000, 0);
    samples[2 * 10] = 30000; // left, column 0
    samples[2 * 10 + 1] = -32768; // right, column 0
    samples[2 * 999 + 1] = 7; // the last column
    ASSERT_TRUE(test::WriteWav16(folder / "a.wav", samples, 2, 8000));
    ASSERT_TRUE(WriteFlac16(folder / "a.flac", samples, 2, 8000));
    for (const auto& [path, format] : {std::pair{folder / "a.wav", OutputFormat::Wav},
             std::pair{folder / "a.flac", OutputFormat::Flac}}) {
        SCOPED_TRACE(path);
        const Waveform waveform = ComputeWaveform(path, format, 1000, 10, kGoOn);
        ASSERT_EQ(waveform.status, WaveformStatus::Drawn);
        EXPECT_EQ(waveform.frames, 1000u);
        EXPECT_EQ(waveform.peaks.front(), (WaveformPeak{-32768, 30000}));
        EXPECT_EQ(waveform.peaks.back(), (WaveformPeak{0, 7}));
        for (std::size_t i = 1; i + 1 < waveform.peaks.size(); ++i)
            EXPECT_EQ(waveform.peaks[i], (WaveformPeak{}));
    }
}

// 8-bit WAV outputs are unsigned around 128, widened as the pipeline does.
TEST(WaveformTest, ReadsEightBitWav)
{
    TempFolder folder;
    std::vector<std::uint8_t> samples(400, 128);
    samples[0] = 255;
    samples[399] = 0;
    ASSERT_TRUE(test::WriteWav8(folder / "a.wav", samples, 1, 8000));
    const Waveform waveform = ComputeWaveform(folder / "a.wav", OutputFormat::Wav, 400, 4, kGoOn);
    ASSERT_EQ(waveform.status, WaveformStatus::Drawn);
    EXPECT_EQ(waveform.peaks,
        (std::vector<WaveformPeak>{{0, 127 * 256}, {0, 0}, {0, 0}, {-128 * 256, 0}}));
}

// Frames go to the column their start falls in, and of fewer frames than
// columns each shows up to where the next starts; frames past the expected
// ones go to the last column, and columns after a sound cut short stay
// empty.
TEST(WaveformPeaksTest, SharesFramesOutOverTheColumns)
{
    struct Case {
        std::uint64_t expected;
        std::size_t columns;
        std::vector<std::int16_t> frames; // mono
        std::vector<WaveformPeak> peaks;
    };
    const Case cases[] = {
        {10, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, {{0, 2}, {3, 4}, {5, 7}, {8, 9}}},
        {10, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, -10, 11}, {{0, 2}, {3, 4}, {5, 7}, {-10, 11}}},
        {3, 8, {-1, 2, 3}, {{-1, -1}, {-1, -1}, {2, 2}, {2, 2}, {2, 2}, {3, 3}, {3, 3}, {3, 3}}},
        {10, 4, {5, 6, 7}, {{5, 7}, {}, {}, {}}},
        {4, 1, {1, -2, 3, -4}, {{-4, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expected << " frames in " << c.columns);
        WaveformPeaks peaks(c.expected, c.columns);
        ASSERT_TRUE(peaks.Begin({8000, 1, 16}));
        // One frame at a time, so that columns change between writes too.
        for (const std::int16_t frame : c.frames) {
            const std::vector<std::int16_t> one{frame};
            ASSERT_TRUE(peaks.Write(BytesOf(one)));
        }
        ASSERT_TRUE(peaks.Finish());
        EXPECT_EQ(peaks.Peaks(), c.peaks);
        EXPECT_EQ(peaks.Frames(), c.frames.size());
    }
}

// However long or short the sound, the columns are as many as asked for.
TEST(WaveformTest, HasTheColumnsAskedForWhateverTheLength)
{
    TempFolder folder;
    for (const std::size_t frames : {std::size_t{1}, std::size_t{100}, std::size_t{600000}}) {
        SCOPED_TRACE(frames);
        ASSERT_TRUE(
            test::WriteWav16(folder / "a.wav", std::vector<std::int16_t>(frames, 5000), 1, kRate));
        const Waveform waveform =
            ComputeWaveform(folder / "a.wav", OutputFormat::Wav, frames, kColumns, kGoOn);
        ASSERT_EQ(waveform.status, WaveformStatus::Drawn);
        ASSERT_EQ(waveform.peaks.size(), kColumns);
        EXPECT_TRUE(
            std::all_of(waveform.peaks.begin(), waveform.peaks.end(), [](const WaveformPeak& peak) {
                return peak == WaveformPeak{5000, 5000};
            }));
    }
}

// A file that is missing, cut short, of another format or no sound at all
// gives an error and never a read past what is there.
TEST(WaveformTest, MissingDamagedAndCutFilesAreErrors)
{
    for (const OutputFormat format :
        {OutputFormat::Wav, OutputFormat::Mp3, OutputFormat::Flac, OutputFormat::Aac}) {
        SCOPED_TRACE(static_cast<int>(format));
        TempFolder folder;
        const Output output = WriteToneThenSilence(folder, format);
        const Bytes whole = test::ReadWholeFile(output.path);
        const auto computed = [&](const std::string& path) {
            return ComputeWaveform(path, format, output.frames, kColumns, kGoOn).status;
        };
        EXPECT_EQ(computed(folder / "none"), WaveformStatus::Missing);
        EXPECT_EQ(computed(folder / "none/deeper"), WaveformStatus::Missing);
        EXPECT_EQ(computed(folder.path()), WaveformStatus::Unreadable);
        const Bytes half(whole.begin(), whole.begin() + static_cast<long>(whole.size() / 2));
        EXPECT_EQ(computed(folder.WriteFile("half", half)), WaveformStatus::Unreadable);
        const Bytes head(whole.begin(), whole.begin() + 30);
        EXPECT_EQ(computed(folder.WriteFile("head", head)), WaveformStatus::Unreadable);
        EXPECT_EQ(computed(folder.WriteFile("empty", {})), WaveformStatus::Unreadable);
        Bytes noise(200000);
        std::srand(7);
        std::generate(noise.begin(), noise.end(), [] { return std::rand() & 0xFF; });
        EXPECT_EQ(computed(folder.WriteFile("noise", noise)), WaveformStatus::Unreadable);
        // Another format's file under this one's name.
        const Output other = WriteToneThenSilence(
            folder, format == OutputFormat::Wav ? OutputFormat::Flac : OutputFormat::Wav);
        EXPECT_EQ(computed(other.path), WaveformStatus::Unreadable);
    }
}

// A sink that cancels the decoding once it has taken its first frames.
class CancellingSink final : public PcmSink {
public:
    explicit CancellingSink(std::atomic<bool>& cancel)
        : cancel_(cancel)
    {
    }
    bool Begin(const PcmFormat& format) override
    {
        frameBytes_ = format.FrameBytes();
        return true;
    }
    bool Write(std::span<const std::uint8_t> frames) override
    {
        frames_ += frames.size() / frameBytes_;
        cancel_ = true;
        return true;
    }
    bool Finish() override { return true; }
    WrittenSound Written() const override { return {}; }

    std::uint64_t frames_ = 0;

private:
    std::atomic<bool>& cancel_;
    std::size_t frameBytes_ = 1;
};

// A cancel stops the decoding at the next read, far before the end; one
// set before the start reads nothing.
TEST(WaveformTest, CancelStopsTheDecoding)
{
    for (const OutputFormat format :
        {OutputFormat::Wav, OutputFormat::Mp3, OutputFormat::Flac, OutputFormat::Aac}) {
        SCOPED_TRACE(static_cast<int>(format));
        TempFolder folder;
        const Output output = WriteToneThenSilence(folder, format);
        std::atomic<bool> cancel{false};
        CancellingSink sink(cancel);
        EXPECT_EQ(DecodeOutputFile(output.path, format, sink, cancel), FileDecoding::Cancelled);
        EXPECT_GT(sink.frames_, 0u);
        EXPECT_LT(sink.frames_, output.frames / 2);

        const Waveform waveform =
            ComputeWaveform(output.path, format, output.frames, kColumns, cancel);
        EXPECT_EQ(waveform.status, WaveformStatus::Cancelled);
        EXPECT_EQ(waveform.frames, 0u);
        EXPECT_EQ(waveform.peaks.size(), kColumns);
    }
}

} // namespace
} // namespace wavelory

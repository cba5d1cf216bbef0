/*
 * Makes and inspects audio for tests. It makes test tones, writes them as WAV through the
 * program's own WavSink or as MP3 through its Mp3Encoder or through LAME directly, and reads
 * results back. The readers cover strict WAV parsing, the program's MP3 stream decoder into a
 * memory sink, and two measures that compare audio without bit-exactness: the frequency of a tone
 * and the normalised correlation of two signals.
 */
#include "tests/support/AudioFixtures.h"

#include "core/codecs/WavFile.h"
#include "core/common/FileSystem.h"
#include "core/transcode/Mp3Encoder.h"
#include "core/transcode/Mp3StreamDecoder.h"
#include "core/transcode/WavSink.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/MemoryPcmSink.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <lame/lame.h>
#include <numbers>
#include <string_view>

namespace wavelory::test {

std::vector<std::int16_t> Sines(std::size_t frames, int channels, int sampleRate,
    const std::vector<double>& frequencies, double amplitude)
{
    std::vector<std::int16_t> samples;
    samples.reserve(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        // Each sample is lround(amplitude · sin(2π·f·t)). At 8000 Hz, a 1000 Hz tone at frame 2
        // has t = 0.00025, a quarter period, so the sample is 12000 at the default amplitude.
        const double t = static_cast<double>(i) / sampleRate;
        for (int c = 0; c < channels; ++c) {
            // Channel c takes frequencies[c], or the last frequency once c runs past the list.
            const double frequency = frequencies[std::min<std::size_t>(
                static_cast<std::size_t>(c), frequencies.size() - 1)];
            samples.push_back(static_cast<std::int16_t>(
                std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * t))));
        }
    }
    return samples;
}

namespace {

// A WAV file written by the program's own WAV sink.
bool WriteWav(const std::string& path, std::span<const std::uint8_t> frames, int channels,
    int sampleRate, unsigned bits)
{
    std::optional<File> file = File::CreateOrReplace(path);
    if (!file)
        return false;
    WavSink sink(*file);
    const PcmFormat format{
        static_cast<std::uint32_t>(sampleRate), static_cast<unsigned>(channels), bits};
    // The three steps stop at the first failure. The file is closed either way, and the result is
    // only whether all three succeeded.
    const bool written = sink.Begin(format) && sink.Write(frames) && sink.Finish();
    file->Close();
    return written;
}

} // namespace

bool WriteWav16(const std::string& path, const std::vector<std::int16_t>& interleaved, int channels,
    int sampleRate)
{
    // Passes the samples' bytes as they lie in memory, two per sample.
    return WriteWav(path,
        {reinterpret_cast<const std::uint8_t*>(interleaved.data()), interleaved.size() * 2},
        channels, sampleRate, 16);
}

bool WriteWav8(const std::string& path, const std::vector<std::uint8_t>& interleaved, int channels,
    int sampleRate)
{
    return WriteWav(path, interleaved, channels, sampleRate, 8);
}

bool WriteMp3(const std::string& path, const std::vector<std::int16_t>& interleaved, int channels,
    int sampleRate, int kbps)
{
    // The encoder never replaces a file; the fixtures do, as for WAV.
    files::Remove(path);
    Mp3Encoder encoder;
    if (!encoder.Open(path))
        return false;
    encoder.SetChannels(channels);
    encoder.SetInputRate(sampleRate);
    // Input and output rates are equal, so the encoder does not resample.
    encoder.SetOutputRate(sampleRate);
    encoder.SetWriteInfoFrame(false);
    encoder.SetBitrate(kbps);
    encoder.SetMode(channels == 2 ? 1 : 3);
    if (!encoder.InitParams())
        return false;
    const auto frames = interleaved.size() / static_cast<std::size_t>(channels);
    const bool encoded = encoder.EncodeInterleaved(interleaved.data(), frames);
    encoder.Close();
    return encoded;
}

std::vector<std::uint8_t> Mp3WithInfoFrame(
    const std::vector<std::int16_t>& interleaved, int channels, int sampleRate, int kbps)
{
    lame_global_flags* lame = lame_init();
    if (!lame)
        return {};
    lame_set_num_channels(lame, channels);
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_brate(lame, kbps);
    lame_set_mode(lame, channels == 2 ? JOINT_STEREO : MONO);
    // Asks LAME for its Info frame, unlike WriteMp3, and turns off automatic ID3 tags so that the
    // stream starts with the audio frames.
    lame_set_bWriteVbrTag(lame, 1);
    lame_set_write_id3tag_automatic(lame, 0);
    std::vector<std::uint8_t> bytes;
    if (lame_init_params(lame) != -1) {
        const auto frames = interleaved.size() / static_cast<std::size_t>(channels);
        // LAME takes separate channel buffers. For mono the right buffer repeats the left, since
        // the channel offset is then 0.
        std::vector<std::int16_t> left(frames), right(frames);
        for (std::size_t i = 0; i < frames; ++i) {
            left[i] = interleaved[i * static_cast<std::size_t>(channels)];
            right[i] =
                interleaved[i * static_cast<std::size_t>(channels) + (channels == 2 ? 1 : 0)];
        }
        // Room for the encoded frames and the flush. For 1152 frames that is 1440 + 14400 = 15840
        // bytes.
        bytes.resize(frames * 5 / 4 + 2 * 7200);
        const int encoded = lame_encode_buffer(lame, left.data(), right.data(),
            static_cast<int>(frames), bytes.data(), static_cast<int>(bytes.size()));
        // The flush continues where the encode stopped. A failure in either step empties the
        // result.
        const int flushed = encoded < 0 ? -1
                                        : lame_encode_flush(lame, bytes.data() + encoded,
                                              static_cast<int>(bytes.size()) - encoded);
        bytes.resize(flushed < 0 ? 0 : static_cast<std::size_t>(encoded + flushed));
        // LAME left room for the Info frame at the start; it is known now.
        std::vector<std::uint8_t> info(4096);
        const std::size_t infoSize = lame_get_lametag_frame(lame, info.data(), info.size());
        // The Info frame overwrites the placeholder frame at the start. If LAME gives none, or one
        // longer than the stream, nothing is returned.
        if (infoSize == 0 || infoSize > bytes.size())
            bytes.clear();
        else
            std::copy_n(info.begin(), infoSize, bytes.begin());
    }
    lame_close(lame);
    return bytes;
}

std::optional<WavContents> ReadWav(const std::string& path)
{
    return ReadWavBytes(ReadWholeFile(path));
}

std::optional<WavContents> ReadWavBytes(const std::vector<std::uint8_t>& file)
{
    if (file.size() < kWavHeaderSize)
        return std::nullopt;
    const auto id = [&](std::size_t at, std::string_view expected) {
        return std::equal(
            expected.begin(), expected.end(), file.begin() + static_cast<std::ptrdiff_t>(at));
    };
    // Everything after the header counts as data, so a file of 144 bytes has 100 data bytes and
    // must state 136 in the RIFF size and 100 in the data size.
    const std::uint64_t dataSize = file.size() - kWavHeaderSize;
    // Also requires a 16-byte fmt chunk and the data chunk right after it. Any other layout yields
    // nothing.
    if (!id(0, "RIFF") || U32At(file, 4) != dataSize + 36 || !id(8, "WAVEfmt ") ||
        U32At(file, 16) != 16 || !id(36, "data") || U32At(file, 40) != dataSize)
        return std::nullopt;
    WavContents contents;
    contents.format.formatTag = U16At(file, 20);
    contents.format.channels = U16At(file, 22);
    contents.format.sampleRate = U32At(file, 24);
    contents.format.avgBytesPerSecond = U32At(file, 28);
    contents.format.blockAlign = U16At(file, 32);
    contents.format.bitsPerSample = U16At(file, 34);
    contents.data.assign(file.begin() + kWavHeaderSize, file.end());
    return contents;
}

std::vector<std::int16_t> Samples16(const std::vector<std::uint8_t>& bytes)
{
    std::vector<std::int16_t> samples(bytes.size() / 2);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

double ToneFrequency(const std::vector<std::int16_t>& samples, int sampleRate)
{
    int peak = 0;
    for (const std::int16_t sample : samples)
        peak = std::max(peak, std::abs(int{sample}));
    // The band is a quarter of the peak. A crossing counts only once a sample has gone below -band
    // and a later one rises above +band, so small wiggles near zero never count.
    const int band = peak / 4;
    bool low = false;
    std::size_t crossings = 0, first = 0, last = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        if (samples[i] < -band) {
            low = true;
        } else if (low && samples[i] > band) {
            low = false;
            if (crossings++ == 0)
                first = i;
            last = i;
        }
    }
    if (crossings < 2)
        return 0;
    // The span between the first and last crossing holds crossings - 1 periods. A 1000 Hz tone at
    // 8000 Hz crosses every 8 samples, so 10 crossings over 72 samples give 9 · 8000 / 72 = 1000.
    return static_cast<double>(crossings - 1) * sampleRate / static_cast<double>(last - first);
}

std::optional<DecodedMp3> DecodeMp3(const std::vector<std::uint8_t>& file)
{
    MemoryPcmSink sink;
    Mp3StreamDecoder decoder(sink);
    // The whole file goes in at once, and only a Finished result from Finish counts as a decode.
    decoder.Feed(file);
    if (decoder.Finish() != StreamResult::Finished)
        return std::nullopt;
    return DecodedMp3{sink.format().sampleRate, sink.format().channels, sink.Samples()};
}

double Correlation(const std::int16_t* actual, const std::int16_t* expected, std::size_t count)
{
    double product = 0, actualEnergy = 0, expectedEnergy = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const double a = actual[i];
        const double e = expected[i];
        product += a * e;
        actualEnergy += a * a;
        expectedEnergy += e * e;
    }
    // Silence in either input gives 0 rather than a division by zero.
    if (actualEnergy == 0 || expectedEnergy == 0)
        return 0;
    // The cosine of the two signals as vectors. If actual is 2·expected, the product is 2E and the
    // energies are 4E and E, so 2E / √(4E²) = 1. A negated copy gives -1.
    return product / std::sqrt(actualEnergy * expectedEnergy);
}

} // namespace wavelory::test

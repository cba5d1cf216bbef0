// What encoding a long sound in segments costs in quality: ten minutes of
// 44.1 kHz stereo PCM through SegmentedMp3Sink and through Mp3Sink (LAME
// alone), both gapless, decoded by libmpg123 with its gapless trimming and
// measured against the PCM. Two signals: one like music (a melody of notes
// with harmonics and sharp attacks over a bass line, hi-hat noise, a little
// hiss, the voices panned apart) and the two sines convert_source_bench
// encodes. Prints, for each: the SNR over the whole file of both and their
// difference; the worst difference (segmented minus alone) of the SNR over
// 50 ms centred on each join, and the same over 50 ms in the middle of each
// segment, where nothing was joined, to show how much two encodes differ
// anyway; the decoded lengths; what mpg123 and ffmpeg (when on the PATH)
// say of the segmented file; and the frames the packer had to raise.
// Usage: mp3_join_quality
#include "core/common/File.h"
#include "core/transcode/Mp3Sink.h"
#include "core/transcode/SegmentedMp3Sink.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/ReferenceDecoders.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <numbers>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <unistd.h>
#include <vector>

namespace wavelory {
namespace {

constexpr int kRate = 44100;
constexpr std::size_t kFrames = 10 * 60 * kRate;
// Samples that LAME puts before the sound (576) and that the decoder lags
// (529): gapless decoding trims both, so an MPEG frame's first sample comes
// this much earlier in what it gives back.
constexpr std::int64_t kTrimmed = 576 + 529;
constexpr std::size_t kWindow = kRate / 20; // 50 ms

// A melody of notes, a quarter of a second or longer, each with eight
// harmonics, a 3 ms attack and an exponential decay, on the left of centre;
// a bass line of plucked notes on the right; hi-hat bursts of noise every
// eighth of a second on both, and hiss. Seeded, so the same every run.
std::vector<std::int16_t> MusicLike(std::size_t frames)
{
    std::mt19937 random(2024);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> gauss(0.0, 1.0);
    const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16, 19, 21};
    const auto hz = [](double semitones) {
        return 220.0 * std::pow(2.0, semitones / 12);
    };

    std::vector<double> left(frames, 0.0);
    std::vector<double> right(frames, 0.0);
    // The melody.
    for (std::size_t at = 0; at < frames;) {
        const std::size_t length =
            static_cast<std::size_t>(kRate / 4) * (1 + static_cast<std::size_t>(unit(random) * 3));
        const double f0 = hz(scale[static_cast<std::size_t>(unit(random) * 10)]);
        const double loud = 0.25 + 0.2 * unit(random);
        for (std::size_t i = 0; i < length && at + i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double envelope = std::min(1.0, t / 0.003) * std::exp(-t * 3);
            double v = 0;
            for (int h = 1; h <= 8; ++h) {
                v += std::sin(2 * std::numbers::pi * f0 * h * t) / (h * h * 0.5 + 0.5);
            }
            v *= loud * envelope;
            left[at + i] += 0.7 * v;
            right[at + i] += 0.3 * v;
        }
        at += length;
    }
    // The bass, half a second a note.
    for (std::size_t at = 0; at < frames; at += kRate / 2) {
        const double f0 = hz(scale[static_cast<std::size_t>(unit(random) * 5)] - 24);
        for (std::size_t i = 0; i < kRate / 2 && at + i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const double v = 0.3 * std::min(1.0, t / 0.002) * std::exp(-t * 6) *
                (std::sin(2 * std::numbers::pi * f0 * t) +
                    0.4 * std::sin(2 * std::numbers::pi * 2 * f0 * t));
            left[at + i] += 0.3 * v;
            right[at + i] += 0.7 * v;
        }
    }
    // Hi-hats and hiss.
    for (std::size_t at = 0; at < frames; at += kRate / 8) {
        for (std::size_t i = 0; i < kRate / 20 && at + i < frames; ++i) {
            const double v = 0.08 * std::exp(-static_cast<double>(i) / kRate * 80);
            left[at + i] += v * gauss(random);
            right[at + i] += v * gauss(random);
        }
    }
    std::vector<std::int16_t> samples(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double hiss[2] = {0.003 * gauss(random), 0.003 * gauss(random)};
        const double v[2] = {left[i] + hiss[0], right[i] + hiss[1]};
        for (int c = 0; c < 2; ++c)
            samples[2 * i + static_cast<std::size_t>(c)] =
                static_cast<std::int16_t>(std::lround(std::clamp(v[c], -1.0, 1.0) * 26000));
    }
    return samples;
}

// SNR in dB of `decoded` against `source`, interleaved stereo, over the
// frames [from, to).
double Snr(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& decoded,
    std::size_t from, std::size_t to)
{
    double signal = 0;
    double noise = 0;
    for (std::size_t i = 2 * from; i < 2 * to; ++i) {
        const double s = source[i];
        const double d = s - decoded[i];
        signal += s * s;
        noise += d * d;
    }
    return 10 * std::log10(signal / std::max(noise, 1e-9));
}

struct Encoded {
    std::vector<std::uint8_t> bytes;
    std::uint64_t segments = 0;
    std::uint64_t raised = 0;
    std::vector<std::uint64_t> joins; // first frames of the segments after the first
};

// The PCM through a gapless MP3 sink, segmented or LAME alone, into the
// file at `path`. No share: the bytes are the same on any number of threads.
std::optional<Encoded> Encode(
    const std::vector<std::int16_t>& pcm, const std::string& path, bool segmented)
{
    std::optional<File> file = File::CreateOrReplace(path);
    if (!file)
        return std::nullopt;
    Encoded encoded;
    std::unique_ptr<PcmSink> sink;
    SegmentedMp3Sink* joined = nullptr;
    if (segmented) {
        auto made = std::make_unique<SegmentedMp3Sink>(*file, 0, true, nullptr);
        joined = made.get();
        sink = std::move(made);
    } else {
        sink = std::make_unique<Mp3Sink>(*file, 0, true);
    }
    const std::span<const std::uint8_t> bytes(
        reinterpret_cast<const std::uint8_t*>(pcm.data()), pcm.size() * sizeof(std::int16_t));
    if (!sink->Begin({kRate, 2, 16}) || !sink->Write(bytes) || !sink->Finish())
        return std::nullopt;
    if (joined) {
        encoded.segments = joined->Segments();
        encoded.raised = joined->RaisedFrames();
        encoded.joins = joined->Joins();
    }
    sink.reset();
    file.reset();
    encoded.bytes = test::ReadWholeFile(path);
    return encoded;
}

// What libmpg123 writes to standard error while decoding `bytes`.
std::string Mpg123Complaints(const std::vector<std::uint8_t>& bytes, const std::string& log)
{
    std::fflush(stderr);
    const int saved = dup(2);
    const int into = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (saved < 0 || into < 0)
        return "(cannot capture standard error)";
    dup2(into, 2);
    close(into);
    test::DecodeMp3WithMpg123(bytes, test::Mp3Trim::Gapless, false, false);
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    const std::vector<std::uint8_t> said = test::ReadWholeFile(log);
    return std::string(said.begin(), said.end());
}

// What `ffmpeg -v warning` says decoding the file; nothing when there is
// no ffmpeg.
std::optional<std::string> FfmpegComplaints(const std::string& path)
{
    if (std::system("command -v ffmpeg >/dev/null 2>&1") != 0)
        return std::nullopt;
    const std::string command =
        "ffmpeg -nostdin -hide_banner -v warning -i '" + path + "' -f null - 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "(cannot run ffmpeg)";
    std::string said;
    char buffer[512];
    while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
        said.append(buffer, got);
    const int status = pclose(pipe);
    if (status != 0)
        said += "(ffmpeg failed)";
    return said;
}

// The lag, within a frame either way, at which `decoded` best matches
// `source` over a second from a minute in: 0 when gapless trimming did its job.
int BestLag(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& decoded)
{
    constexpr std::size_t kFrom = 60 * kRate;
    int best = 0;
    double least = -1;
    for (int lag = -1152; lag <= 1152; ++lag) {
        double noise = 0;
        for (std::size_t i = 2 * kFrom; i < 2 * (kFrom + kRate); ++i) {
            const double d = double(source[i]) -
                decoded[static_cast<std::size_t>(static_cast<std::int64_t>(i) + 2 * lag)];
            noise += d * d;
        }
        if (least < 0 || noise < least) {
            least = noise;
            best = lag;
        }
    }
    return best;
}

// Windows of 50 ms centred on `centres` where the segmented file's SNR is
// more than `margin` dB below LAME's alone.
std::size_t WindowsBelow(const std::vector<std::int16_t>& source,
    const std::vector<std::int16_t>& whole, const std::vector<std::int16_t>& segmented,
    const std::vector<std::int64_t>& centres, double margin)
{
    std::size_t count = 0;
    for (const std::int64_t centre : centres) {
        const std::int64_t from = centre - static_cast<std::int64_t>(kWindow / 2);
        if (from < 0 || static_cast<std::size_t>(from) + kWindow > source.size() / 2)
            continue;
        const auto begin = static_cast<std::size_t>(from);
        count += Snr(source, segmented, begin, begin + kWindow) <
            Snr(source, whole, begin, begin + kWindow) - margin;
    }
    return count;
}

// The worst difference, segmented minus alone, of the SNR over 50 ms
// centred on each of `centres`; sets `at` to the worst one's index.
double WorstWindow(const std::vector<std::int16_t>& source, const std::vector<std::int16_t>& whole,
    const std::vector<std::int16_t>& segmented, const std::vector<std::int64_t>& centres,
    std::size_t& at, double& alone, double& joined)
{
    double worst = 1e9;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        const std::int64_t from = centres[i] - static_cast<std::int64_t>(kWindow / 2);
        if (from < 0 || static_cast<std::size_t>(from) + kWindow > source.size() / 2)
            continue;
        const auto begin = static_cast<std::size_t>(from);
        const double a = Snr(source, whole, begin, begin + kWindow);
        const double s = Snr(source, segmented, begin, begin + kWindow);
        if (s - a < worst) {
            worst = s - a;
            at = i;
            alone = a;
            joined = s;
        }
    }
    return worst;
}

bool Measure(const char* name, const std::vector<std::int16_t>& pcm, const test::TempFolder& folder)
{
    const std::string alonePath = folder / "alone.mp3";
    const std::string segmentedPath = folder / "segmented.mp3";
    const std::optional<Encoded> alone = Encode(pcm, alonePath, false);
    const std::optional<Encoded> segmented = Encode(pcm, segmentedPath, true);
    if (!alone || !segmented) {
        std::printf("%s: the encoding failed\n", name);
        return false;
    }
    const auto decodedAlone =
        test::DecodeMp3WithMpg123(alone->bytes, test::Mp3Trim::Gapless, true, true);
    const auto decodedSegmented =
        test::DecodeMp3WithMpg123(segmented->bytes, test::Mp3Trim::Gapless, true, true);
    if (!decodedAlone || !decodedSegmented) {
        std::printf("%s: mpg123 decoded nothing\n", name);
        return false;
    }
    const std::size_t frames = pcm.size() / 2;
    const bool sameLength = decodedAlone->sampleCount == decodedSegmented->sampleCount &&
        decodedAlone->sampleCount == frames;
    std::printf("%s\n", name);
    std::printf("  decoded samples per channel: source %zu, alone %llu, segmented %llu (%s)\n",
        frames, static_cast<unsigned long long>(decodedAlone->sampleCount),
        static_cast<unsigned long long>(decodedSegmented->sampleCount),
        sameLength ? "equal" : "DIFFERENT");
    std::printf("  file bytes: alone %zu, segmented %zu; segments %llu, raised frames %llu\n",
        alone->bytes.size(), segmented->bytes.size(),
        static_cast<unsigned long long>(segmented->segments),
        static_cast<unsigned long long>(segmented->raised));
    if (!sameLength)
        return false;

    const std::vector<std::int16_t>& a = decodedAlone->samples;
    const std::vector<std::int16_t>& s = decodedSegmented->samples;
    const double snrAlone = Snr(pcm, a, 0, frames);
    const double snrSegmented = Snr(pcm, s, 0, frames);
    std::printf("  SNR over the whole: alone %.3f dB, segmented %.3f dB, difference %+.3f dB\n",
        snrAlone, snrSegmented, snrSegmented - snrAlone);

    std::printf("  best lag against the source: alone %d, segmented %d samples\n", BestLag(pcm, a),
        BestLag(pcm, s));
    // Each join, and the middle of the segment before it, in decoded samples.
    const std::int64_t frameSamples = 1152;
    std::vector<std::int64_t> joins;
    std::vector<std::int64_t> middles;
    std::int64_t previous = 0;
    for (const std::uint64_t frame : segmented->joins) {
        const auto at = static_cast<std::int64_t>(frame) * frameSamples;
        joins.push_back(at - kTrimmed);
        middles.push_back((previous + at) / 2 - kTrimmed);
        previous = at;
    }
    std::size_t worstJoin = 0;
    double joinAlone = 0;
    double joinSegmented = 0;
    const double atJoins = WorstWindow(pcm, a, s, joins, worstJoin, joinAlone, joinSegmented);
    std::size_t worstMiddle = 0;
    double middleAlone = 0;
    double middleSegmented = 0;
    const double inMiddles =
        WorstWindow(pcm, a, s, middles, worstMiddle, middleAlone, middleSegmented);
    std::printf("  worst 50 ms at a join (%zu joins): %+.3f dB (join %zu: alone %.3f, segmented "
                "%.3f dB)\n",
        joins.size(), atJoins, worstJoin + 1, joinAlone, joinSegmented);
    // Where around the worst join the loss lies, frame by frame (the frames
    // as decoded, the join between frames -1 and 0).
    std::printf("  around join %zu, SNR difference frame by frame from -4 to 11:", worstJoin + 1);
    for (std::int64_t f = -4; f < 12; ++f) {
        const auto begin = static_cast<std::size_t>(joins[worstJoin] + f * frameSamples);
        const auto end = begin + static_cast<std::size_t>(frameSamples);
        std::printf(" %+.1f", Snr(pcm, s, begin, end) - Snr(pcm, a, begin, end));
    }
    std::printf("\n");
    std::printf("  50 ms windows more than 0.3 dB below: %zu of the joins, %zu of the middles\n",
        WindowsBelow(pcm, a, s, joins, 0.3), WindowsBelow(pcm, a, s, middles, 0.3));
    std::printf("  worst 50 ms mid-segment, for comparison: %+.3f dB (segment %zu: alone %.3f, "
                "segmented %.3f dB)\n",
        inMiddles, worstMiddle, middleAlone, middleSegmented);

    const std::string mpg123 = Mpg123Complaints(segmented->bytes, folder / "mpg123.log");
    std::printf("  mpg123 on the segmented file: %s\n", mpg123.empty() ? "nothing" : "");
    if (!mpg123.empty())
        std::printf("%s\n", mpg123.c_str());
    const std::optional<std::string> ffmpeg = FfmpegComplaints(segmentedPath);
    if (!ffmpeg)
        std::printf("  ffmpeg: not on the PATH, skipped\n");
    else
        std::printf("  ffmpeg on the segmented file: %s\n%s", ffmpeg->empty() ? "nothing" : "",
            ffmpeg->c_str());
    return true;
}

} // namespace
} // namespace wavelory

int main()
{
    using namespace wavelory;
    const test::TempFolder folder;
    bool ok =
        Measure("music-like (melody, bass, hi-hats, hiss; stereo)", MusicLike(kFrames), folder);
    ok = Measure("two sines (440 Hz left, 1250 Hz right; convert_source_bench's)",
             test::Sines(kFrames, 2, kRate, {440, 1250}, 9000), folder) &&
        ok;
    return ok ? 0 : 1;
}

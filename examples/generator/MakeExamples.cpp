// Writes the example movie and video that the README converts. Every byte is
// made here, from tunes synthesised in code, so the files can be remade at
// will and come out the same each time.
//
//   lesson.swf    a compressed movie: an MP3 event sound (a two-note chime)
//                 started on the main timeline, and an ADPCM streaming sound
//                 (a short melody) in a sprite placed on the stage
//   greeting.flv  a video whose audio track is Nellymoser (16 kHz mono, a
//                 short tune), between tiny video tags and after onMetaData
//
// Usage: make_examples <output folder>
#include "core/codecs/Dct4.h"
#include "core/codecs/NellymoserBitAllocation.h"
#include "core/codecs/NellymoserTables.h"
#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/NellymoserBlocks.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wavelory {
namespace {

using test::Bytes;
using test::SoundFormat;
using test::SwfTimeline;

// The tunes: notes in simple additive voices.

// One sine of a voice: its frequency as a multiple of the note's, its
// amplitude, and the seconds it takes to fade to 1/e.
struct Partial {
    double ratio;
    double amplitude;
    double decay;
};

struct Voice {
    std::vector<Partial> partials;
    double attack; // seconds from silence to full level
    double release; // seconds from full level to silence after the note
};

struct Note {
    int key; // MIDI key: 60 is middle C, 69 the A of 440 Hz
    double start; // seconds
    double length; // seconds until the release begins
};

double KeyFrequency(int key)
{
    return 440.0 * std::exp2((key - 69) / 12.0);
}

// Adds `note` in `voice` to `out`, a mono signal at `rate`.
void Play(std::vector<double>& out, int rate, const Voice& voice, const Note& note)
{
    const double frequency = KeyFrequency(note.key);
    const auto first = static_cast<std::size_t>(std::lround(note.start * rate));
    const auto count = static_cast<std::size_t>(std::lround((note.length + voice.release) * rate));
    for (std::size_t i = first; i < std::min(out.size(), first + count); ++i) {
        const double t = static_cast<double>(i - first) / rate;
        double envelope = std::min(1.0, t / voice.attack);
        if (t > note.length)
            envelope *= std::max(0.0, 1.0 - (t - note.length) / voice.release);
        double value = 0;
        for (const Partial& partial : voice.partials) {
            value += partial.amplitude * std::exp(-t / partial.decay) *
                std::sin(2 * std::numbers::pi * frequency * partial.ratio * t);
        }
        out[i] += envelope * value;
    }
}

// `seconds` of the notes, scaled so that the loudest sample is `peak`.
std::vector<double> Render(
    int rate, double seconds, const Voice& voice, const std::vector<Note>& notes, double peak)
{
    std::vector<double> out(static_cast<std::size_t>(std::lround(seconds * rate)));
    for (const Note& note : notes)
        Play(out, rate, voice, note);
    double loudest = 0;
    for (double value : out)
        loudest = std::max(loudest, std::abs(value));
    if (loudest > 0) {
        for (double& value : out)
            value *= peak / loudest;
    }
    return out;
}

std::vector<std::int16_t> ToPcm(const std::vector<double>& signal)
{
    std::vector<std::int16_t> pcm(signal.size());
    for (std::size_t i = 0; i < signal.size(); ++i)
        pcm[i] = static_cast<std::int16_t>(std::clamp(std::lround(signal[i]), -32768L, 32767L));
    return pcm;
}

// Notes of equal length, one after the other from `start`.
std::vector<Note> Tune(const std::vector<int>& keys, double start, double step, double length)
{
    std::vector<Note> notes;
    for (std::size_t i = 0; i < keys.size(); ++i)
        notes.push_back({keys[i], start + static_cast<double>(i) * step, length});
    return notes;
}

// Nellymoser blocks for the video.

// A small Nellymoser encoder for tonal sounds. Each half-block of 128
// samples has 124 coefficients; coefficient k of half m adds one fixed
// waveform to the output samples 128m ... 128m + 255 (the decoder's
// transform and overlap window). Those waveforms are orthogonal, so a
// coefficient is the projection of the signal onto its waveform. A block's
// band levels are set from the coefficients' size in each band, and the
// bits the decoder will give each coefficient (its own allocation from the
// levels) pick the nearest dequantised value.
class NellymoserEncoder {
public:
    static constexpr std::size_t kFrame = 2 * nellymoser::kHalfSamples;

    NellymoserEncoder()
    {
        using nellymoser::kHalfSamples;
        const std::array<float, kHalfSamples>& w = nellymoser::Window();
        for (std::size_t k = 0; k < nellymoser::kCoefficients; ++k) {
            float unit[kHalfSamples] = {};
            float y[kHalfSamples];
            unit[k] = 1;
            FastDct4(unit, y);
            std::array<double, kFrame>& shape = shapes_[k];
            // This half, then the next through the history the decoder keeps.
            for (std::size_t j = 0; j < kHalfSamples / 2; ++j) {
                const float history = -y[63 - j];
                shape[j] = w[j] * y[64 + j];
                shape[kHalfSamples - 1 - j] = -w[kHalfSamples - 1 - j] * y[64 + j];
                shape[kHalfSamples + j] = w[kHalfSamples - 1 - j] * history;
                shape[kFrame - 1 - j] = w[j] * history;
            }
            double energy = 0;
            for (double value : shape)
                energy += value * value;
            energies_[k] = energy;
        }
    }

    // Whole blocks for `signal`, whose first 128 samples should be near
    // silent: nothing before them can cancel their overlap term.
    Bytes Encode(const std::vector<double>& signal) const
    {
        using nellymoser::kSamplesPerBlock;
        const std::size_t blocks = (signal.size() + kSamplesPerBlock - 1) / kSamplesPerBlock;
        std::vector<double> padded(signal);
        padded.resize(blocks * kSamplesPerBlock + kFrame, 0.0);
        Bytes out;
        for (std::size_t b = 0; b < blocks; ++b) {
            const Bytes block = EncodeBlock(std::span(padded).subspan(b * kSamplesPerBlock));
            out.insert(out.end(), block.begin(), block.end());
        }
        return out;
    }

private:
    using Coefficients = std::array<double, nellymoser::kCoefficients>;

    Coefficients Analyse(std::span<const double> frame) const
    {
        Coefficients c{};
        for (std::size_t k = 0; k < c.size(); ++k) {
            double dot = 0;
            for (std::size_t n = 0; n < kFrame; ++n)
                dot += shapes_[k][n] * frame[n];
            c[k] = dot / energies_[k];
        }
        return c;
    }

    // `samples` holds the block's 256 samples and the 128 after them.
    Bytes EncodeBlock(std::span<const double> samples) const
    {
        using namespace nellymoser;
        const std::array<Coefficients, 2> halves = {
            Analyse(samples.subspan(0, kFrame)), Analyse(samples.subspan(kHalfSamples, kFrame))};

        // The level each band wants: the coefficients' mean size, raised so
        // the largest still fits the dequantised values (about +-2.3).
        std::array<double, kBands> wanted{};
        for (std::size_t band = 0; band < kBands; ++band) {
            double energy = 0, peak = 0;
            for (const Coefficients& c : halves) {
                for (std::size_t i = kBandEdges[band]; i < kBandEdges[band + 1]; ++i) {
                    energy += c[i] * c[i];
                    peak = std::max(peak, std::abs(c[i]));
                }
            }
            const double mean =
                std::sqrt(energy / (2.0 * (kBandEdges[band + 1] - kBandEdges[band])));
            wanted[band] = 2048 * std::log2(std::max({mean, peak / 2.2, 1e-3}));
        }

        // The header: each band's field the one that comes closest.
        test::NellymoserBlockWriter writer;
        std::array<float, kCoefficients> levels{};
        float level = 0;
        for (std::size_t band = 0; band < kBands; ++band) {
            const auto closest = [&](const auto& table, float base) {
                std::size_t best = 0;
                for (std::size_t i = 1; i < table.size(); ++i) {
                    if (std::abs(base + table[i] - wanted[band]) <
                        std::abs(base + table[best] - wanted[band]))
                        best = i;
                }
                return best;
            };
            if (band == 0) {
                const std::size_t field = closest(kInitialLevels, 0.0f);
                level = kInitialLevels[field];
                writer.Field(static_cast<unsigned>(field), kFirstLevelBits);
            } else {
                const std::size_t field = closest(kLevelDeltas, level);
                level += kLevelDeltas[field];
                writer.Field(static_cast<unsigned>(field), kLevelDeltaBits);
            }
            std::fill(
                levels.begin() + kBandEdges[band], levels.begin() + kBandEdges[band + 1], level);
        }

        const BitAllocation allocation = AllocateBits(levels);
        for (const Coefficients& c : halves) {
            for (std::size_t i = 0; i < kCoefficients; ++i) {
                const unsigned bits = allocation.bits[i];
                if (bits == 0)
                    continue;
                const double gain = std::exp2(static_cast<double>(levels[i]) / 2048.0);
                const double target = c[i] / gain;
                const std::size_t base = (std::size_t{1} << bits) - 1;
                unsigned best = 0;
                for (unsigned v = 1; v < (1u << bits); ++v) {
                    if (std::abs(kDequantisation[base + v] - target) <
                        std::abs(kDequantisation[base + best] - target))
                        best = v;
                }
                writer.Field(best, bits);
            }
            for (unsigned left = allocation.padding; left > 0;) {
                const unsigned bits = std::min(left, 8u);
                writer.Field(0, bits);
                left -= bits;
            }
        }
        return writer.Block();
    }

    // A quarter megabyte: on the heap, not on the caller's stack.
    std::vector<std::array<double, kFrame>> shapes_ =
        std::vector<std::array<double, kFrame>>(nellymoser::kCoefficients);
    Coefficients energies_{};
};

// lesson.swf

constexpr int kStreamRate = 22050;
constexpr int kFrameRate = 15; // 22050 / 15 = 1470 samples a frame, exactly
constexpr std::uint16_t kSamplesPerFrame = kStreamRate / kFrameRate;
constexpr std::uint16_t kMelodyFrames = 60; // 4 seconds
constexpr int kChimeRate = 22050;
constexpr double kChimeSeconds = 2.5;

constexpr std::uint16_t kChimeId = 1;
constexpr std::uint16_t kMelodySpriteId = 2;

constexpr std::uint16_t kTagSetBackgroundColor = 9;
constexpr std::uint16_t kTagStartSound = 15;
constexpr std::uint16_t kTagPlaceObject2 = 26;

// A ding-dong: two bell strokes whose upper partials die away first.
std::vector<std::int16_t> Chime()
{
    const Voice bell = {
        {{1.0, 1.0, 0.9}, {2.0, 0.45, 0.5}, {3.0, 0.2, 0.3}, {4.2, 0.1, 0.15}}, 0.004, 0.3};
    const std::vector<Note> notes = {{76, 0.0, 1.2}, {72, 0.6, 1.6}}; // E5, C5
    return ToPcm(Render(kChimeRate, kChimeSeconds, bell, notes, 20000));
}

// A music-box phrase of eight notes, two a second, ending on its tonic.
std::vector<std::int16_t> Melody()
{
    const Voice musicBox = {{{1.0, 1.0, 0.6}, {2.0, 0.3, 0.3}, {3.0, 0.12, 0.15}}, 0.005, 0.05};
    // C5 E5 G5 E5 F5 D5 B4 C5
    const std::vector<Note> notes = Tune({72, 76, 79, 76, 77, 74, 71, 72}, 0.0, 0.5, 0.45);
    return ToPcm(Render(kStreamRate, kMelodyFrames / double{kFrameRate}, musicBox, notes, 18000));
}

// MP3 frames of `pcm`, encoded by LAME through a scratch file.
Bytes Mp3Of(const std::vector<std::int16_t>& pcm, int rate, int kbps)
{
    const test::TempFolder scratch;
    const std::string path = scratch / "chime.mp3";
    if (!test::WriteMp3(path, pcm, 1, rate, kbps))
        return {};
    return test::ReadWholeFile(path);
}

Bytes PlaceObject2(std::uint16_t depth, std::uint16_t characterId)
{
    Bytes body = {0x02}; // a character and nothing else
    test::AppendU16(body, depth);
    test::AppendU16(body, characterId);
    return body;
}

Bytes StartSound(std::uint16_t soundId)
{
    Bytes body;
    test::AppendU16(body, soundId);
    body.push_back(0); // plain sound info: no envelope, loops or in and out points
    return body;
}

std::optional<Bytes> Lesson()
{
    const std::vector<std::int16_t> chime = Chime();
    const Bytes mp3 = Mp3Of(chime, kChimeRate, 48);
    if (mp3.empty())
        return std::nullopt;
    Bytes chimeData = {0, 0}; // seek samples: play from the first
    chimeData.insert(chimeData.end(), mp3.begin(), mp3.end());

    // The stream has one block of whole ADPCM packets for each frame.
    const std::vector<std::int16_t> melody = Melody();
    const SoundFormat adpcm = {1, 2, true, false}; // 22050 Hz, 16-bit, mono
    SwfTimeline sprite;
    sprite.SoundStreamHead(adpcm, kSamplesPerFrame, true);
    for (std::size_t frame = 0; frame < kMelodyFrames; ++frame) {
        const std::span<const std::int16_t> samples(
            melody.data() + frame * kSamplesPerFrame, kSamplesPerFrame);
        sprite.SoundStreamBlock(test::EncodeAdpcm(samples, false, 4)).ShowFrame();
    }
    sprite.End();

    SwfTimeline movie;
    movie.Tag(kTagSetBackgroundColor, {0xF4, 0xEE, 0xDC})
        .DefineSound(
            kChimeId, {2, 2, true, false}, static_cast<std::uint32_t>(chime.size()), chimeData)
        .Sprite(kMelodySpriteId, sprite, kMelodyFrames)
        .Tag(kTagPlaceObject2, PlaceObject2(1, kMelodySpriteId))
        .Tag(kTagStartSound, StartSound(kChimeId));
    for (std::size_t frame = 0; frame < kMelodyFrames; ++frame)
        movie.ShowFrame();
    movie.End();

    test::SwfFileOptions options;
    options.compressed = true;
    options.version = 6;
    options.xMax = 550 * 20; // twips
    options.yMax = 400 * 20;
    options.rectBits = 0;
    options.frameRate = kFrameRate << 8;
    options.frameCount = kMelodyFrames;
    return test::BuildSwf(movie, options);
}

// greeting.flv

constexpr int kGreetingRate = 16000;
constexpr double kGreetingSeconds = 4.0;
constexpr int kVideoFrameRate = 12;
constexpr std::size_t kBlocksPerAudioTag = 2;
constexpr std::uint8_t kFlvCodecNellymoser16k = 4;

// A rising and falling tune of eight notes, one every half second, in a
// soft flute-like voice. It starts 10 ms in, clear of the encoder's first
// half-block.
std::vector<double> Greeting()
{
    const Voice flute = {{{1.0, 1.0, 3.0}, {2.0, 0.35, 1.5}, {3.0, 0.12, 1.0}}, 0.04, 0.07};
    // G4 C5 E5 G5 E5 C5 D5 C5
    const std::vector<Note> notes = Tune({67, 72, 76, 79, 76, 72, 74, 72}, 0.01, 0.5, 0.42);
    return Render(kGreetingRate, kGreetingSeconds, flute, notes, 16000);
}

void AppendBigEndian(Bytes& out, std::uint64_t value, unsigned bytes)
{
    for (unsigned i = bytes; i-- > 0;)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A tag with its timestamp in milliseconds and its trailing size field.
Bytes FlvTag(std::uint8_t type, std::uint32_t milliseconds, const Bytes& data)
{
    Bytes out = {type};
    AppendBigEndian(out, data.size(), 3);
    AppendBigEndian(out, milliseconds & 0xFFFFFF, 3);
    out.push_back(static_cast<std::uint8_t>(milliseconds >> 24));
    AppendBigEndian(out, 0, 3); // stream id
    out.insert(out.end(), data.begin(), data.end());
    AppendBigEndian(out, 11 + data.size(), 4);
    return out;
}

void AppendAmfString(Bytes& out, std::string_view text)
{
    AppendBigEndian(out, text.size(), 2);
    out.insert(out.end(), text.begin(), text.end());
}

// onMetaData with an array of a few numbers and one flag, in AMF0.
Bytes MetaData()
{
    const std::pair<std::string_view, double> numbers[] = {{"duration", kGreetingSeconds},
        {"width", 160}, {"height", 120}, {"framerate", kVideoFrameRate}, {"videocodecid", 2},
        {"audiocodecid", kFlvCodecNellymoser16k}, {"audiosamplerate", kGreetingRate},
        {"audiosamplesize", 16}};
    Bytes out = {2}; // string
    AppendAmfString(out, "onMetaData");
    out.push_back(8); // array of named values
    AppendBigEndian(out, std::size(numbers) + 1, 4);
    for (const auto& [name, value] : numbers) {
        AppendAmfString(out, name);
        out.push_back(0); // number
        AppendBigEndian(out, std::bit_cast<std::uint64_t>(value), 8);
    }
    AppendAmfString(out, "stereo");
    out.push_back(1); // flag
    out.push_back(0);
    out.insert(out.end(), {0, 0, 9}); // end of the array
    return out;
}

// A stand-in picture: a frame-type and codec byte (Sorenson H.263, a key
// frame every second) and a few bytes of no meaning.
Bytes VideoFrame(std::size_t index)
{
    const bool key = index % kVideoFrameRate == 0;
    Bytes out = {static_cast<std::uint8_t>((key ? 0x10 : 0x20) | 2)};
    for (std::size_t i = 0; i < 11; ++i)
        out.push_back(static_cast<std::uint8_t>(index * 31 + i * 7));
    return out;
}

Bytes GreetingVideo()
{
    const Bytes blocks = NellymoserEncoder().Encode(Greeting());
    constexpr std::size_t kTagBytes = kBlocksPerAudioTag * nellymoser::kBlockBytes;
    constexpr std::size_t kTagSamples = kBlocksPerAudioTag * nellymoser::kSamplesPerBlock;
    const SoundFormat nellymoser = {kFlvCodecNellymoser16k, 0, true, false};

    test::FlvBuilder flv;
    flv.Raw(FlvTag(test::kFlvScript, 0, MetaData()));
    std::size_t audioTag = 0, videoFrame = 0;
    const std::size_t audioTags = (blocks.size() + kTagBytes - 1) / kTagBytes;
    const auto videoFrames = static_cast<std::size_t>(kGreetingSeconds * kVideoFrameRate);
    // Tags in time order, audio first at equal times.
    while (audioTag < audioTags || videoFrame < videoFrames) {
        const std::uint64_t audioTime = audioTag * kTagSamples * 1000 / kGreetingRate;
        const std::uint64_t videoTime = videoFrame * 1000 / kVideoFrameRate;
        if (audioTag < audioTags && (videoFrame == videoFrames || audioTime <= videoTime)) {
            const std::size_t from = audioTag * kTagBytes;
            Bytes data = {nellymoser.Byte()};
            data.insert(data.end(), blocks.begin() + static_cast<std::ptrdiff_t>(from),
                blocks.begin() +
                    static_cast<std::ptrdiff_t>(std::min(from + kTagBytes, blocks.size())));
            flv.Raw(FlvTag(test::kFlvAudio, static_cast<std::uint32_t>(audioTime), data));
            ++audioTag;
        } else {
            flv.Raw(FlvTag(
                test::kFlvVideo, static_cast<std::uint32_t>(videoTime), VideoFrame(videoFrame)));
            ++videoFrame;
        }
    }
    return flv.bytes();
}

bool Save(const std::string& folder, const std::string& name, const Bytes& bytes)
{
    const std::string path = files::JoinPath(folder, name);
    std::optional<File> file = File::CreateOrReplace(path);
    if (!file || !file->Write(bytes.data(), bytes.size())) {
        std::fprintf(stderr, "make_examples: cannot write %s\n", path.c_str());
        return false;
    }
    std::printf("%s: %zu bytes\n", path.c_str(), bytes.size());
    return true;
}

} // namespace
} // namespace wavelory

int main(int argc, char** argv)
{
    using namespace wavelory;
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_examples <output folder>\n");
        return 2;
    }
    const std::string folder = argv[1];
    const std::optional<Bytes> lesson = Lesson();
    if (!lesson) {
        std::fprintf(stderr, "make_examples: LAME could not encode the chime\n");
        return 1;
    }
    const bool saved =
        Save(folder, "lesson.swf", *lesson) && Save(folder, "greeting.flv", GreetingVideo());
    return saved ? 0 : 1;
}

#include "tests/golden/GoldenInputs.h"

#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/NellymoserBlocks.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <utility>

namespace wavelory::golden {
namespace {

using test::Bytes;
using test::FlvBuilder;
using test::Joined;
using test::SoundFormat;
using test::SwfTimeline;
using test::TempFolder;

// Rate indexes of the Flash sound byte.
constexpr std::uint8_t k5k = 0;
constexpr std::uint8_t k11k = 1;
constexpr std::uint8_t k22k = 2;
constexpr std::uint8_t k44k = 3;

constexpr int kRates[] = {5512, 11025, 22050, 44100};

std::vector<std::int16_t> Tone(std::size_t frames, bool stereo, int rate)
{
    return test::Sines(frames, stereo ? 2 : 1, rate, {440, 660});
}

// Little-endian 16-bit or unsigned 8-bit samples of a tone.
Bytes Pcm(std::size_t frames, SoundFormat format)
{
    Bytes out;
    for (const std::int16_t sample : Tone(frames, format.stereo, kRates[format.rateIndex])) {
        if (format.sixteenBit)
            test::AppendU16(out, static_cast<std::uint16_t>(sample));
        else
            out.push_back(static_cast<std::uint8_t>((sample >> 8) + 128));
    }
    return out;
}

Bytes Adpcm(std::size_t frames, SoundFormat format, unsigned codeBits)
{
    return test::EncodeAdpcm(
        Tone(frames, format.stereo, kRates[format.rateIndex]), format.stereo, codeBits);
}

// A whole MP3 file from LAME: constant bitrate, no tag, no Info frame.
Bytes Mp3(std::size_t frames, bool stereo, int rate, int kbps)
{
    TempFolder scratch;
    const std::string path = scratch / "tone.mp3";
    if (!test::WriteMp3(path, Tone(frames, stereo, rate), stereo ? 2 : 1, rate, kbps))
        throw std::runtime_error("LAME could not write the fixture");
    return test::ReadWholeFile(path);
}

// The frames of an MP3 file, each on its own.
std::vector<Bytes> Mp3FrameList(const Bytes& mp3)
{
    std::vector<Bytes> frames;
    std::size_t at = 0;
    while (const std::optional<test::Mp3FrameHeader> header = test::ParseMp3FrameHeader(mp3, at)) {
        const std::size_t end = std::min(mp3.size(), at + header->length);
        frames.emplace_back(mp3.begin() + static_cast<std::ptrdiff_t>(at),
            mp3.begin() + static_cast<std::ptrdiff_t>(end));
        at = end;
    }
    return frames;
}

// Nellymoser blocks of 256 samples: `blocks` whole ones and `extra` bytes of
// a partial one.
Bytes Nellymoser(std::size_t blocks, unsigned seed, std::size_t extra = 0)
{
    return test::AudibleNellymoserBlocks(64 * blocks + extra, seed);
}

// Every movie opens with a background colour, as real movies do.
SwfTimeline Movie()
{
    SwfTimeline tags;
    tags.Tag(9, {0x20, 0x40, 0x60});
    return tags;
}

Bytes MovieOfEventSound(SoundFormat format, std::uint32_t sampleCount, const Bytes& data)
{
    return test::BuildSwf(Movie().DefineSound(1, format, sampleCount, data).ShowFrame().End());
}

Bytes MovieOfPcm(SoundFormat format, std::size_t frames)
{
    return MovieOfEventSound(format, static_cast<std::uint32_t>(frames), Pcm(frames, format));
}

Bytes MovieOfAdpcm(SoundFormat format, std::size_t frames, unsigned codeBits)
{
    return MovieOfEventSound(
        format, static_cast<std::uint32_t>(frames), Adpcm(frames, format, codeBits));
}

// An MP3 event sound: the seek field, then the frames.
Bytes MovieOfMp3(SoundFormat format, std::size_t frames, int kbps)
{
    return MovieOfEventSound(format, static_cast<std::uint32_t>(frames),
        Joined({{0, 0}, Mp3(frames, format.stereo, kRates[format.rateIndex], kbps)}));
}

Bytes MovieOfNellymoser(SoundFormat format, std::size_t blocks, std::size_t extra)
{
    return MovieOfEventSound(
        format, static_cast<std::uint32_t>(blocks * 256), Nellymoser(blocks, 5, extra));
}

// An MP3 stream on `tags`: the head, then `framesPerBlock` MP3 frames in
// each block, a movie frame shown after each block. `samplesPerFrame` is
// 1152 for MPEG 1 and 576 below 32000 Hz.
SwfTimeline& Mp3Stream(SwfTimeline& tags, SoundFormat format, const Bytes& mp3,
    std::size_t framesPerBlock, std::uint16_t samplesPerFrame, bool head2 = false)
{
    const std::vector<Bytes> frames = Mp3FrameList(mp3);
    const auto samplesPerBlock = static_cast<std::uint16_t>(samplesPerFrame * framesPerBlock);
    tags.SoundStreamHead(format, samplesPerBlock, head2);
    for (std::size_t first = 0; first < frames.size(); first += framesPerBlock) {
        Bytes block;
        std::size_t count = 0;
        for (; count < framesPerBlock && first + count < frames.size(); ++count)
            block.insert(block.end(), frames[first + count].begin(), frames[first + count].end());
        tags.Mp3StreamBlock(static_cast<std::uint16_t>(samplesPerFrame * count), 0, block)
            .ShowFrame();
    }
    return tags;
}

// A stream whose blocks are given whole, a movie frame shown after each.
SwfTimeline& Stream(SwfTimeline& tags, SoundFormat format, std::uint16_t samplesPerBlock,
    const std::vector<Bytes>& blocks, bool head2 = false)
{
    tags.SoundStreamHead(format, samplesPerBlock, head2);
    for (const Bytes& block : blocks)
        tags.SoundStreamBlock(block).ShowFrame();
    return tags;
}

// `count` ADPCM blocks of `frames` frames, each a stream of its own.
std::vector<Bytes> AdpcmBlocks(
    std::size_t count, std::size_t frames, SoundFormat format, unsigned codeBits)
{
    std::vector<Bytes> blocks;
    for (std::size_t i = 0; i < count; ++i)
        blocks.push_back(Adpcm(frames, format, codeBits));
    return blocks;
}

std::vector<Bytes> PcmBlocks(std::size_t count, std::size_t frames, SoundFormat format)
{
    std::vector<Bytes> blocks;
    const Bytes all = Pcm(count * frames, format);
    const std::size_t size = all.size() / count;
    for (std::size_t i = 0; i < count; ++i)
        blocks.emplace_back(all.begin() + static_cast<std::ptrdiff_t>(i * size),
            all.begin() + static_cast<std::ptrdiff_t>((i + 1) * size));
    return blocks;
}

// `data` cut into blocks of `size` bytes, the last one shorter.
std::vector<Bytes> Split(const Bytes& data, std::size_t size)
{
    std::vector<Bytes> blocks;
    for (std::size_t at = 0; at < data.size(); at += size) {
        const std::size_t end = std::min(data.size(), at + size);
        blocks.emplace_back(data.begin() + static_cast<std::ptrdiff_t>(at),
            data.begin() + static_cast<std::ptrdiff_t>(end));
    }
    return blocks;
}

// A video of `payloads` audio tags in `format`, a small video tag after each.
Bytes VideoOf(SoundFormat format, const std::vector<Bytes>& payloads)
{
    FlvBuilder flv;
    for (const Bytes& payload : payloads)
        flv.Audio(format, payload).Video(30);
    return flv.bytes();
}

// LC AAC of a tone from libavcodec's encoder: the sequence header, then
// each ADTS frame's raw data block in a packet of its own.
Bytes AacVideo(unsigned sampleRate, std::vector<double> frequencies, std::size_t samples)
{
    test::AdtsToneOptions options;
    options.sampleRate = sampleRate;
    options.frequencies = std::move(frequencies);
    options.samples = samples;
    const test::AdtsTone tone = test::EncodeAdtsTone(options);
    const unsigned rate = tone.format.sampleRateIndex;
    FlvBuilder flv;
    // AudioSpecificConfig: object type (5 bits), rate index (4), channels (4).
    flv.AacSequenceHeader({static_cast<std::uint8_t>(tone.format.objectType << 3 | rate >> 1),
        static_cast<std::uint8_t>((rate & 1) << 7 | tone.format.channelConfig << 3)});
    std::size_t at = 0;
    while (at + 7 <= tone.stream.size()) {
        const std::size_t length =
            (tone.stream[at + 3] & 3u) << 11 | tone.stream[at + 4] << 3 | tone.stream[at + 5] >> 5;
        flv.AacRaw(Bytes(tone.stream.begin() + static_cast<std::ptrdiff_t>(at + 7),
            tone.stream.begin() + static_cast<std::ptrdiff_t>(at + length)));
        flv.Video(30);
        at += length;
    }
    return flv.bytes();
}

Bytes Example(const std::string& name)
{
    const Bytes bytes = test::ReadWholeFile(std::string(WAVELORY_EXAMPLES_DIR) + "/" + name);
    if (bytes.empty())
        throw std::runtime_error("cannot read the example " + name);
    return bytes;
}

} // namespace

std::vector<Input> SwfInputs()
{
    std::vector<Input> inputs;
    const auto add = [&](const char* name, Bytes bytes) {
        inputs.push_back({name, "movie.swf", std::move(bytes)});
    };
    inputs.push_back({"lesson", "lesson.swf", Example("lesson.swf")});

    // Event sounds of every format, a tenth of a second or so each; the
    // rates go round all four.
    add("swf-pcm0-8bit-mono", MovieOfPcm({0, k11k, false, false}, 1100));
    add("swf-pcm0-8bit-stereo", MovieOfPcm({0, k22k, false, true}, 2205));
    add("swf-pcm0-16bit-mono", MovieOfPcm({0, k5k, true, false}, 551));
    add("swf-pcm0-16bit-stereo", MovieOfPcm({0, k44k, true, true}, 4410));
    add("swf-pcm3-8bit-mono", MovieOfPcm({3, k5k, false, false}, 551));
    add("swf-pcm3-8bit-stereo", MovieOfPcm({3, k44k, false, true}, 4410));
    add("swf-pcm3-16bit-mono", MovieOfPcm({3, k22k, true, false}, 2205));
    add("swf-pcm3-16bit-stereo", MovieOfPcm({3, k11k, true, true}, 1100));
    // 5000 frames cross the 4096-frame packet boundary.
    add("swf-adpcm-mono-16bit", MovieOfAdpcm({1, k22k, true, false}, 2205, 4));
    add("swf-adpcm-stereo-16bit", MovieOfAdpcm({1, k44k, true, true}, 5000, 5));
    add("swf-adpcm-mono-8bit", MovieOfAdpcm({1, k11k, false, false}, 1100, 2));
    add("swf-adpcm-stereo-8bit", MovieOfAdpcm({1, k5k, false, true}, 551, 3));
    // Long enough to be encoded to MP3 in segments side by side.
    add(kLongInput, MovieOfAdpcm({1, k44k, true, true}, 44100 * 35, 4));
    add("swf-mp3-mono-22k", MovieOfMp3({2, k22k, true, false}, 2205, 32));
    add("swf-mp3-stereo-44k", MovieOfMp3({2, k44k, true, true}, 4410, 128));
    add("swf-mp3-mono-11k", MovieOfMp3({2, k11k, true, false}, 1100, 24));
    // Codes 4 and 5 have a rate of their own and ignore the other fields.
    add("swf-nelly16k", MovieOfNellymoser({4, k5k, false, true}, 7, 0));
    add("swf-nelly8k", MovieOfNellymoser({5, k44k, true, false}, 4, 20));
    add("swf-nelly-11k", MovieOfNellymoser({6, k11k, false, true}, 5, 0));
    add("swf-nelly-22k", MovieOfNellymoser({6, k22k, true, false}, 8, 0));
    add("swf-nelly-44k", MovieOfNellymoser({6, k44k, true, false}, 10, 33));

    // Streams.
    {
        SwfTimeline tags = Movie();
        Mp3Stream(tags, {2, k22k, true, false}, Mp3(4410, false, 22050, 32), 2, 576);
        add("swf-stream-mp3", test::BuildSwf(tags.End()));
    }
    {
        SwfTimeline tags = Movie();
        Mp3Stream(tags, {2, k44k, true, true}, Mp3(4410, true, 44100, 96), 1, 1152, true);
        add("swf-stream-mp3-head2", test::BuildSwf(tags.End()));
    }
    {
        constexpr SoundFormat kFormat{1, k22k, true, false};
        SwfTimeline tags = Movie();
        Stream(tags, kFormat, 1000, AdpcmBlocks(3, 1000, kFormat, 4));
        add("swf-stream-adpcm", test::BuildSwf(tags.End()));
    }
    {
        constexpr SoundFormat kFormat{1, k11k, false, true};
        SwfTimeline tags = Movie();
        Stream(tags, kFormat, 500, AdpcmBlocks(2, 500, kFormat, 3), true);
        add("swf-stream-adpcm-8st", test::BuildSwf(tags.End()));
    }
    {
        constexpr SoundFormat kFormat{3, k44k, true, true};
        SwfTimeline tags = Movie();
        Stream(tags, kFormat, 1470, PcmBlocks(3, 1470, kFormat), true);
        add("swf-stream-pcm16", test::BuildSwf(tags.End()));
    }
    {
        constexpr SoundFormat kFormat{0, k5k, false, false};
        SwfTimeline tags = Movie();
        Stream(tags, kFormat, 230, PcmBlocks(3, 230, kFormat));
        add("swf-stream-pcm8", test::BuildSwf(tags.End()));
    }
    {
        // Blocks of two whole Nellymoser blocks each.
        SwfTimeline tags = Movie();
        Stream(tags, {6, k11k, true, false}, 512, Split(Nellymoser(6, 8), 128), true);
        add("swf-stream-nelly", test::BuildSwf(tags.End()));
    }
    {
        // Stream blocks that split Nellymoser blocks, a partial one last.
        SwfTimeline tags = Movie();
        Stream(tags, {5, k5k, true, false}, 400, Split(Nellymoser(4, 9, 30), 100), true);
        add("swf-stream-nelly8k", test::BuildSwf(tags.End()));
    }
    {
        SwfTimeline tags = Movie();
        tags.SoundStreamHead({3, k22k, true, false}, 100).ShowFrame();
        add("swf-stream-no-blocks", test::BuildSwf(tags.End()));
    }

    // Sprites.
    {
        SwfTimeline sprite;
        sprite.DefineSound(2, {3, k22k, true, false}, 1000, Pcm(1000, {3, k22k, true, false}))
            .ShowFrame()
            .End();
        add("swf-sprite-event",
            test::BuildSwf(
                Movie()
                    .DefineSound(1, {0, k11k, false, false}, 800, Pcm(800, {0, k11k, false, false}))
                    .Sprite(5, sprite)
                    .ShowFrame()
                    .End()));
    }
    {
        constexpr SoundFormat kFormat{1, k11k, true, true};
        SwfTimeline sprite;
        Stream(sprite, kFormat, 600, AdpcmBlocks(2, 600, kFormat, 4)).End();
        add("swf-sprite-stream", test::BuildSwf(Movie().Sprite(3, sprite, 2).ShowFrame().End()));
    }
    {
        // The main timeline's MP3 stream is suspended while the sprite's
        // ADPCM stream runs, and ends after it.
        constexpr SoundFormat kAdpcm{1, k22k, true, false};
        constexpr SoundFormat kMp3{2, k22k, true, false};
        const std::vector<Bytes> frames = Mp3FrameList(Mp3(4410, false, 22050, 32));
        SwfTimeline sprite;
        Stream(sprite, kAdpcm, 700, AdpcmBlocks(2, 700, kAdpcm, 4)).End();
        SwfTimeline tags = Movie();
        tags.SoundStreamHead(kMp3, 576);
        const std::size_t half = frames.size() / 2;
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (i == half)
                tags.Sprite(4, sprite, 2);
            tags.Mp3StreamBlock(576, 0, frames[i]).ShowFrame();
        }
        add("swf-sprite-two-streams", test::BuildSwf(tags.End()));
    }

    // Several sounds: numbering in the order sounds end, and transcoding.
    {
        constexpr SoundFormat kMp3{2, k22k, true, false};
        constexpr SoundFormat kAdpcm{1, k22k, true, false};
        SwfTimeline tags = Movie();
        tags.DefineSound(1, kMp3, 2205, Joined({{0, 0}, Mp3(2205, false, 22050, 32)}))
            .DefineSound(2, kAdpcm, 2205, Adpcm(2205, kAdpcm, 4));
        Mp3Stream(tags, kMp3, Mp3(2205, false, 22050, 48), 2, 576);
        add("swf-mixed", test::BuildSwf(tags.End()));
    }
    {
        // Two Nellymoser sounds share the process's noise generator; the
        // Speex sound between them decodes to nothing, an empty WAV file.
        constexpr SoundFormat kNelly{6, k22k, true, false};
        constexpr SoundFormat kPcm8{0, k11k, false, false};
        constexpr SoundFormat kPcm16{3, k22k, true, true};
        SwfTimeline tags = Movie();
        tags.DefineSound(1, kNelly, 1024, Nellymoser(4, 11))
            .DefineSound(2, kPcm8, 900, Pcm(900, kPcm8))
            .DefineSound(3, {11, k44k, true, true}, 100, Bytes(64, 0x55))
            .DefineSound(4, kNelly, 1280, Nellymoser(5, 12));
        Stream(tags, kPcm16, 700, PcmBlocks(2, 700, kPcm16));
        add("swf-mixed-nelly-pcm", test::BuildSwf(tags.End()));
    }
    {
        constexpr SoundFormat kPcm8{0, k22k, false, false};
        add("swf-unsupported-stream",
            test::BuildSwf(Movie()
                               .SoundStreamHead({11, k44k, true, true}, 100)
                               .SoundStreamBlock({1, 2, 3})
                               .ShowFrame()
                               .DefineSound(1, kPcm8, 1500, Pcm(1500, kPcm8))
                               .End()));
    }
    {
        // One sound per rate, in PCM and in ADPCM.
        SwfTimeline pcm = Movie();
        SwfTimeline adpcm = Movie();
        for (std::uint8_t rate = 0; rate < 4; ++rate) {
            const SoundFormat format{3, rate, true, false};
            const auto frames = static_cast<std::size_t>(kRates[rate] / 10);
            const auto id = static_cast<std::uint16_t>(rate + 1);
            pcm.DefineSound(id, format, static_cast<std::uint32_t>(frames), Pcm(frames, format));
            const SoundFormat adpcmFormat{1, rate, true, false};
            adpcm.DefineSound(
                id, adpcmFormat, static_cast<std::uint32_t>(frames), Adpcm(frames, adpcmFormat, 4));
        }
        add("swf-rates-pcm", test::BuildSwf(pcm.ShowFrame().End()));
        add("swf-rates-adpcm", test::BuildSwf(adpcm.ShowFrame().End()));
    }

    // Whole movies.
    {
        constexpr SoundFormat kPcm{3, k22k, true, false};
        constexpr SoundFormat kAdpcm{1, k11k, true, false};
        SwfTimeline tags = Movie();
        tags.DefineSound(1, kPcm, 1500, Pcm(1500, kPcm));
        Stream(tags, kAdpcm, 800, AdpcmBlocks(2, 800, kAdpcm, 3));
        add("swf-cws", test::BuildSwf(tags.End(), {.compressed = true, .version = 6}));
    }
    add("swf-no-sound", test::BuildSwf(Movie().ShowFrame().End()));
    // No sample to decode: the transcode to MP3 fails and the WAV stays.
    add("swf-empty-pcm", MovieOfEventSound({3, k22k, true, false}, 100, {}));
    {
        // The file stops halfway through the second sound's tag; the header
        // still declares the whole movie.
        constexpr SoundFormat kPcm{3, k22k, true, false};
        Bytes movie = test::BuildSwf(Movie()
                                         .DefineSound(1, kPcm, 1000, Pcm(1000, kPcm))
                                         .DefineSound(2, kPcm, 1000, Pcm(1000, kPcm))
                                         .ShowFrame()
                                         .End());
        movie.resize(movie.size() - 1000);
        add("swf-cut-in-tag", std::move(movie));
    }
    {
        // The compressed stream stops in the last of four sounds, whose
        // tones differ so that zlib cannot make the later ones tiny.
        SwfTimeline tags = Movie();
        for (std::uint8_t rate = 0; rate < 4; ++rate) {
            const SoundFormat format{3, rate, true, false};
            const auto frames = static_cast<std::size_t>(kRates[rate] / 20);
            tags.DefineSound(static_cast<std::uint16_t>(rate + 1), format,
                static_cast<std::uint32_t>(frames), Pcm(frames, format));
        }
        Bytes movie = test::BuildSwf(tags.ShowFrame().End(), {.compressed = true});
        movie.resize(movie.size() / 2);
        add("swf-cut-cws", std::move(movie));
    }
    return inputs;
}

std::vector<Input> FlvInputs()
{
    std::vector<Input> inputs;
    const auto add = [&](const char* name, Bytes bytes) {
        inputs.push_back({name, "video.flv", std::move(bytes)});
    };
    inputs.push_back({"greeting", "greeting.flv", Example("greeting.flv")});

    const auto pcm = [](SoundFormat format, std::size_t frames) {
        return VideoOf(format, PcmBlocks(3, frames / 3, format));
    };
    add("flv-pcm0-8bit-mono", pcm({0, k11k, false, false}, 1500));
    add("flv-pcm0-16bit-stereo", pcm({0, k44k, true, true}, 4500));
    add("flv-pcm3-16bit-mono", pcm({3, k22k, true, false}, 2400));
    add("flv-pcm3-8bit-stereo", pcm({3, k5k, false, true}, 600));
    {
        // Each tag is an ADPCM stream of its own.
        constexpr SoundFormat kMono{1, k22k, true, false};
        constexpr SoundFormat kStereo{1, k44k, true, true};
        add("flv-adpcm-mono", VideoOf(kMono, AdpcmBlocks(3, 800, kMono, 4)));
        add("flv-adpcm-stereo",
            VideoOf(kStereo, {Adpcm(1500, kStereo, 5), Adpcm(900, kStereo, 2)}));
    }
    // MP3 in tags of two frames each.
    const auto mp3 = [](SoundFormat format, const Bytes& file) {
        std::vector<Bytes> payloads;
        const std::vector<Bytes> frames = Mp3FrameList(file);
        for (std::size_t i = 0; i < frames.size(); i += 2)
            payloads.push_back(
                i + 1 < frames.size() ? Joined({frames[i], frames[i + 1]}) : frames[i]);
        return VideoOf(format, payloads);
    };
    add("flv-mp3-mono", mp3({2, k22k, true, false}, Mp3(4410, false, 22050, 32)));
    add("flv-mp3-stereo", mp3({2, k44k, true, true}, Mp3(4410, true, 44100, 128)));
    add("flv-mp3-8k", mp3({14, k5k, true, false}, Mp3(1600, false, 8000, 16)));
    add("flv-nelly16k", VideoOf({4, k5k, false, false}, Split(Nellymoser(8, 21), 128)));
    add("flv-nelly8k", VideoOf({5, k5k, false, false}, Split(Nellymoser(4, 22, 10), 100)));
    add("flv-nelly-11k", VideoOf({6, k11k, true, false}, Split(Nellymoser(5, 23), 64)));
    add("flv-nelly-44k", VideoOf({6, k44k, true, true}, Split(Nellymoser(12, 24), 256)));
    add("flv-aac-stereo", AacVideo(44100, {440.0, 660.0}, 4096));
    add("flv-aac-mono", AacVideo(22050, {330.0}, 2048));
    add("flv-video-only", FlvBuilder().Video(100).Video(30).Video(30).bytes());
    add("flv-g711", VideoOf({7, k11k, true, false}, {Bytes(400, 0xD5), Bytes(400, 0x55)}));
    {
        // The file stops halfway through the last audio tag, whose 800
        // frames of 16-bit mono are followed by a video tag of 45 bytes.
        Bytes video = pcm({3, k22k, true, false}, 2400);
        video.resize(video.size() - 45 - 800);
        add("flv-cut-in-tag", std::move(video));
    }
    {
        // The codec changes from PCM to MP3 in the middle.
        constexpr SoundFormat kPcm{3, k22k, true, false};
        const std::vector<Bytes> frames = Mp3FrameList(Mp3(2205, false, 22050, 32));
        FlvBuilder flv;
        flv.Audio(kPcm, Pcm(1000, kPcm)).Video(30);
        for (const Bytes& frame : frames)
            flv.Audio({2, k22k, true, false}, frame).Video(30);
        add("flv-codec-change", flv.bytes());
    }
    return inputs;
}

std::vector<Input> AllInputs()
{
    std::vector<Input> inputs = SwfInputs();
    std::vector<Input> flv = FlvInputs();
    inputs.insert(
        inputs.end(), std::make_move_iterator(flv.begin()), std::make_move_iterator(flv.end()));
    return inputs;
}

} // namespace wavelory::golden

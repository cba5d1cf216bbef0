// A movie's conversion end to end: which sounds become outputs, in which
// order, with which records, names and bytes; conversion to the target
// format; the fallback folders; cancels and sources that do not load; and
// damaged or hostile sound tags.
#include "core/codecs/AdpcmDecoder.h"
#include "core/codecs/FlashSoundFormat.h"
#include "core/codecs/G711Decoder.h"
#include "core/codecs/NellymoserNoise.h"
#include "core/common/BitReader.h"
#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/convert/ConvertSource.h"
#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlacFiles.h"
#include "tests/support/G711Encoder.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/NellymoserBlocks.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/Sha256.h"
#include "tests/support/SpeexEncoder.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/SwfWalkMovies.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::Joined;
using test::Pattern;
using test::RecordingProgress;
using test::SoundFormat;
using test::SwfTimeline;
using test::TempFolder;

constexpr SoundFormat kMp3Mono22k = {2, 2, true, false};
constexpr SoundFormat kMp3Stereo44k = {2, 3, true, true};
constexpr SoundFormat kPcmMono22k = {3, 2, true, false}; // little-endian
constexpr SoundFormat kAdpcmMono22k = {1, 2, true, false};
constexpr SoundFormat kPcm8 = {0, 0, false, false};
constexpr SoundFormat kUnsupported = {15, 3, true, true};

// Little-endian 16-bit samples of a tone.
Bytes Pcm16(std::size_t frames, int channels, int rate)
{
    Bytes out;
    for (const std::int16_t sample : test::Sines(frames, channels, rate, {440, 660}))
        test::AppendU16(out, static_cast<std::uint16_t>(sample));
    return out;
}

// Real mono MP3 frames of a tone at 22050 Hz, as LAME writes them.
Bytes Mp3Frames(std::size_t frames)
{
    TempFolder scratch;
    const std::string path = scratch / "tone.mp3";
    if (!test::WriteMp3(path, test::Sines(frames, 1, 22050, {440}), 1, 22050, 32))
        return {};
    return test::ReadWholeFile(path);
}

// A DefineSound body's data for MP3: the seek field, then the frames.
Bytes WithSeekField(const Bytes& frames)
{
    return Joined({{0, 0}, frames});
}

Bytes AdpcmOf(std::size_t frames, bool stereo, unsigned codeBits = 4)
{
    return test::EncodeAdpcm(
        test::Sines(frames, stereo ? 2 : 1, 22050, {440, 660}), stereo, codeBits);
}

// What the program's own decoder makes of an ADPCM stream: `frames` frames.
Bytes DecodedAdpcm(const Bytes& data, bool stereo, bool sixteenBit, std::size_t frames)
{
    Bytes out(frames * (stereo ? 2 : 1) * (sixteenBit ? 2 : 1));
    BitReader reader(data.data(), data.size());
    out.resize(DecodeAdpcm(reader, stereo, sixteenBit, frames, out.data()));
    return out;
}

// The data of a WAV output, or the whole of an MP3 output.
Bytes Contents(const ExtractedSound& sound)
{
    if (sound.format == OutputFormat::Mp3)
        return test::ReadWholeFile(sound.path);
    const std::optional<test::WavContents> wav = test::ReadWav(sound.path);
    return wav ? wav->data : Bytes{0xBA, 0xD0};
}

std::vector<std::string> FileNames(const std::vector<ExtractedSound>& sounds)
{
    std::vector<std::string> names;
    for (const ExtractedSound& sound : sounds)
        names.push_back(files::FileName(sound.path));
    return names;
}

std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> StageCaptions(const RecordingProgress& progress)
{
    std::vector<std::string> captions;
    for (const RecordingProgress::Stage& stage : progress.stages)
        captions.push_back(stage.caption);
    return captions;
}

std::size_t ReportCount(const RecordingProgress& progress)
{
    std::size_t count = 0;
    for (const RecordingProgress::Stage& stage : progress.stages)
        count += stage.positions.size();
    return count;
}

// Places that take no file, so that outputs go next to the movie or nowhere.
OutputPlaces Nowhere()
{
    return {[] { return std::string(); },
        [] {
            return std::string();
        }};
}

// One conversion of intro.swf in a folder of its own.
class Conversion {
public:
    // Files of the user's own that are there before the conversion.
    void Existing(const std::vector<std::string>& names) const
    {
        for (const std::string& name : names)
            folder.WriteFile(name, {42});
    }

    ConversionResult Run(
        const Bytes& swf, OutputFormat target, OutputNaming naming = OutputNaming::Numbers)
    {
        ConversionRequest request;
        request.path = folder.WriteFile("intro.swf", swf);
        request.output = target;
        request.places = Nowhere();
        request.naming = naming;
        request.output.original = original;
        return ConvertMovie(request, progress);
    }

    std::string Path(const std::string& name) const { return folder / name; }

    TempFolder folder;
    RecordingProgress progress;
    bool original = false; // each sound in its original format instead of the target
};

ExtractedSound Record(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate,
    std::uint32_t count, OutputFormat format, const std::string& path, bool onDisk = true)
{
    ExtractedSound record;
    record.channels = channels;
    record.bitsPerSample = bits;
    record.sampleRate = rate;
    record.sampleCount = count;
    record.format = format;
    record.path = path;
    record.onDisk = onDisk;
    return record;
}

// The record of the event sound `id` of the main timeline.
ExtractedSound EventRecord(ExtractedSound record, std::uint16_t id)
{
    record.type = SoundType::Event;
    record.soundId = id;
    return record;
}

// The record of the main timeline's stream.
ExtractedSound StreamRecord(ExtractedSound record)
{
    record.type = SoundType::Stream;
    return record;
}

// Each sound alone in its movie, converted to its own format: an MP3 sound
// is copied, every other becomes a WAV file of what it decodes to.
TEST(MovieConversionTest, SoundsOfEveryFormat)
{
    const Bytes pcm = Pattern(400, 3);
    // Real frames: an MP3's record counts the samples its frames hold.
    const Bytes mp3Frames = Mp3Frames(2000);
    const auto mp3Samples =
        static_cast<std::uint32_t>(test::WalkMp3Frames(mp3Frames).frames.size() * 576);
    const Bytes adpcm = AdpcmOf(1000, true);
    const Bytes nelly = test::AudibleNellymoserBlocks(64 * 5, 1);
    // Stream blocks may split frames anywhere.
    const Bytes a(mp3Frames.begin(), mp3Frames.begin() + 100);
    const Bytes b(mp3Frames.begin() + 100, mp3Frames.begin() + 137);
    const Bytes c(mp3Frames.begin() + 137, mp3Frames.end());
    const Bytes adpcm1 = AdpcmOf(500, false, 3), adpcm2 = AdpcmOf(500, false, 5);
    const Bytes pcm1 = Pattern(1000, 1), pcm2 = Pattern(1000, 2);
    const Bytes nellyStream = test::AudibleNellymoserBlocks(64 * 3, 7);
    const auto stream = [](SoundFormat format, const std::vector<Bytes>& blocks) {
        SwfTimeline tags;
        tags.SoundStreamHead(format, 500, true);
        for (const Bytes& block : blocks)
            tags.SoundStreamBlock(block).ShowFrame();
        return tags.End();
    };
    struct Case {
        const char* name;
        SwfTimeline tags;
        ExtractedSound record; // the path is a file name; none when empty
        std::size_t dataSize = 0; // of the WAV data or the MP3 file
        Bytes data; // checked when not empty
    };
    const std::vector<Case> cases = {
        {"uncompressed, native order",
            SwfTimeline().DefineSound(1, {0, 1, false, true}, 200, pcm).End(),
            EventRecord(Record(2, 8, 11025, 200, OutputFormat::Wav, "intro.wav"), 1), pcm.size(),
            pcm},
        {"ADPCM stereo 16-bit", SwfTimeline().DefineSound(1, {1, 2, true, true}, 1000, adpcm).End(),
            EventRecord(Record(2, 16, 22050, 1000, OutputFormat::Wav, "intro.wav"), 1), 4000,
            DecodedAdpcm(adpcm, true, true, 1000)},
        {"MP3 after its seek field",
            SwfTimeline()
                .DefineSound(1, kMp3Stereo44k, 1152, Joined({{0x10, 0x00}, mp3Frames}))
                .End(),
            EventRecord(Record(1, 16, 22050, mp3Samples, OutputFormat::Mp3, "intro.mp3"), 1),
            mp3Frames.size(), mp3Frames},
        {"uncompressed, little-endian",
            SwfTimeline().DefineSound(1, {3, 0, true, false}, 200, pcm).End(),
            EventRecord(Record(1, 16, 5512, 200, OutputFormat::Wav, "intro.wav"), 1), pcm.size(),
            pcm},
        // 256 samples per 64-byte block.
        {"Nellymoser 16 kHz, flags ignored",
            SwfTimeline().DefineSound(1, {4, 0, false, true}, 1280, nelly).End(),
            EventRecord(Record(1, 16, 16000, 1280, OutputFormat::Wav, "intro.wav"), 1), 5 * 256 * 2,
            {}},
        {"Nellymoser 8 kHz", SwfTimeline().DefineSound(1, {5, 3, true, false}, 1280, nelly).End(),
            EventRecord(Record(1, 16, 8000, 1280, OutputFormat::Wav, "intro.wav"), 1), 5 * 256 * 2,
            {}},
        {"Nellymoser at the rate field",
            SwfTimeline().DefineSound(1, {6, 2, true, false}, 1280, nelly).End(),
            EventRecord(Record(1, 16, 22050, 1280, OutputFormat::Wav, "intro.wav"), 1), 5 * 256 * 2,
            {}},
        {"unsupported format 15", SwfTimeline().DefineSound(1, kUnsupported, 100, pcm).End(), {}, 0,
            {}},
        {"MP3 stream: the blocks without their counts",
            SwfTimeline()
                .SoundStreamHead(kMp3Mono22k, 576, false, -1)
                .Mp3StreamBlock(576, 0, a)
                .ShowFrame()
                .Mp3StreamBlock(0, 12, b)
                .Mp3StreamBlock(1152, 0, c)
                .End(),
            StreamRecord(Record(1, 16, 22050, mp3Samples, OutputFormat::Mp3, "intro.mp3")),
            mp3Frames.size(), mp3Frames},
        {"ADPCM stream, each block decoded on its own",
            stream({1, 1, true, false}, {adpcm1, adpcm2}),
            StreamRecord(Record(1, 16, 11025, 1000, OutputFormat::Wav, "intro.wav")), 2000,
            Joined(
                {DecodedAdpcm(adpcm1, false, true, 500), DecodedAdpcm(adpcm2, false, true, 500)})},
        // The head claims 500 frames a block; each holds 250.
        {"uncompressed stream, blocks copied whole", stream({0, 3, true, true}, {pcm1, pcm2}),
            StreamRecord(Record(2, 16, 44100, 500, OutputFormat::Wav, "intro.wav")), 2000,
            Joined({pcm1, pcm2})},
        // Blocks split anywhere still decode as one stream: three blocks of
        // 256 frames, of the 1000 the head claims.
        {"Nellymoser stream, stereo 8-bit flags ignored",
            stream({6, 1, false, true},
                {Bytes(nellyStream.begin(), nellyStream.begin() + 100),
                    Bytes(nellyStream.begin() + 100, nellyStream.end())}),
            StreamRecord(Record(1, 16, 11025, 768, OutputFormat::Wav, "intro.wav")), 3 * 256 * 2,
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        const ConversionResult result = run.Run(test::BuildSwf(c.tags), c.record.format);
        ASSERT_TRUE(result.converted());
        if (c.record.path.empty()) {
            EXPECT_TRUE(result.outputs.empty());
            EXPECT_EQ(run.folder.List(), std::vector<std::string>{"intro.swf"});
            continue;
        }
        ExtractedSound expected = c.record;
        expected.path = run.Path(c.record.path);
        ASSERT_EQ(result.outputs, std::vector<ExtractedSound>{expected});
        EXPECT_EQ(run.folder.List(), Sorted({"intro.swf", c.record.path}));
        const Bytes contents = Contents(expected);
        EXPECT_EQ(contents.size(), c.dataSize);
        if (!c.data.empty()) {
            EXPECT_EQ(contents, c.data);
        }
        if (expected.format == OutputFormat::Wav) {
            const std::optional<test::WavContents> wav = test::ReadWav(expected.path);
            ASSERT_TRUE(wav);
            EXPECT_EQ(wav->format,
                MakeWavFormat(expected.channels == 2, expected.bitsPerSample, expected.sampleRate));
        }
    }
}

Bytes Mp3StreamData(std::uint8_t seed, int first, int count)
{
    Bytes out;
    for (int i = first; i < first + count; ++i) {
        const Bytes block = Pattern(20, static_cast<std::uint8_t>(seed + i));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

SwfTimeline& Mp3Stream(SwfTimeline& tags, std::uint8_t seed, int blocks)
{
    tags.SoundStreamHead(kMp3Stereo44k, 1152);
    for (int i = 0; i < blocks; ++i)
        tags.Mp3StreamBlock(1152, 0, Pattern(20, static_cast<std::uint8_t>(seed + i))).ShowFrame();
    return tags;
}

// Every event sound and every stream head takes the next number when the
// walk meets it, skipping names already taken; a sound is listed when it
// ends (a stream at the next head or at the end of its timeline); a single
// output loses its "_001" when that name is free. The MP3 data of these
// movies is no MP3 at all: nothing of it decodes, so it stays MP3 whatever
// the target.
TEST(MovieConversionTest, OutputsAreNumberedAsTheWalkMeetsThem)
{
    const Bytes frames = Mp3Frames(11025);
    ASSERT_FALSE(frames.empty());
    const Bytes mp3 = test::BuildSwf(
        SwfTimeline().DefineSound(1, kMp3Mono22k, 11025, WithSeekField(frames)).End());
    const Bytes pcm8 = Bytes(3000, 0x90);
    const Bytes wav8 =
        test::BuildSwf(SwfTimeline().DefineSound(1, {0, 2, false, false}, 3000, pcm8).End());
    // The format-15 head uses up _001 without a sound.
    const Bytes afterSoundless =
        test::BuildSwf(SwfTimeline()
                           .SoundStreamHead(kUnsupported, 100)
                           .SoundStreamBlock({1, 2, 3})
                           .DefineSound(1, {0, 2, false, false}, 3000, pcm8)
                           .End());
    const Bytes threeKinds = test::BuildSwf(SwfTimeline()
                                                .DefineSound(1, kMp3Stereo44k, 10, {0, 0, 1, 2, 3})
                                                .DefineSound(2, kUnsupported, 10, {1, 2})
                                                .DefineSound(3, {0, 3, true, true}, 1, {1, 2, 3, 4})
                                                .End());
    SwfTimeline endedSprite;
    endedSprite.DefineSound(9, kPcm8, 2, {1, 2}).End().DefineSound(10, kPcm8, 2, {3, 4});
    SwfTimeline inner;
    Mp3Stream(inner, 100, 2).End();
    SwfTimeline suspended;
    Mp3Stream(suspended, 0, 2).Sprite(7, inner);
    for (int i = 2; i < 4; ++i)
        suspended.Mp3StreamBlock(1152, 0, Pattern(20, static_cast<std::uint8_t>(i))).ShowFrame();
    SwfTimeline innermost;
    Mp3Stream(innermost, 50, 1).End();
    SwfTimeline nested;
    Mp3Stream(nested, 20, 1).Sprite(3, innermost).Mp3StreamBlock(1152, 0, Pattern(20, 21)).End();

    enum class Kind { File, Folder, DanglingLink };
    struct Taken {
        std::string name;
        Kind kind = Kind::File;
    };
    struct Case {
        const char* name;
        Bytes swf;
        OutputFormat target = OutputFormat::Wav;
        std::vector<Taken> existing = {}; // in the folder beforehand
        std::vector<std::string> outputs = {}; // in the order of the list
        std::vector<Bytes> contents = {}; // MP3 files or WAV data; checked when given
        std::vector<std::uint32_t> sampleCounts = {}; // checked when given
    };
    const std::vector<Case> cases = {
        // A record counts what the file's frames hold, not what the tags
        // claim: no sample of the data that is no MP3.
        {"MP3 kept as MP3", mp3, OutputFormat::Mp3, {}, {"intro.mp3"}, {frames},
            {static_cast<std::uint32_t>(test::WalkMp3Frames(frames).frames.size() * 576)}},
        {"the short name is taken", mp3, OutputFormat::Mp3, {{"intro.mp3"}}, {"intro_001.mp3"},
            {frames}},
        {"the user's _001 is neither moved nor ours", mp3, OutputFormat::Mp3, {{"intro_001.mp3"}},
            {"intro_002.mp3"}, {frames}},
        {"8-bit WAV kept as WAV", wav8, OutputFormat::Wav, {}, {"intro.wav"}, {pcm8}, {3000}},
        {"a number used by a soundless stream stays", afterSoundless, OutputFormat::Wav, {},
            {"intro_002.wav"}, {pcm8}},
        {"a converted sound takes the lowest free number", afterSoundless, OutputFormat::Mp3, {},
            {"intro.mp3"}},
        {"in tag order, format 15 taking no number", threeKinds, OutputFormat::Wav, {},
            {"intro_001.mp3", "intro_002.wav"}, {{1, 2, 3}, {1, 2, 3, 4}}},
        {"a taken name is skipped", threeKinds, OutputFormat::Wav, {{"intro_001.mp3"}},
            {"intro_002.mp3", "intro_003.wav"}},
        // Any kind of entry holds its name; another extension does not.
        {"names held by a file, a folder and a dangling link", threeKinds, OutputFormat::Wav,
            {{"intro_001.wav"}, {"intro_002.wav", Kind::Folder},
                {"intro_003.wav", Kind::DanglingLink}},
            {"intro_001.mp3", "intro_004.wav"}},
        {"a head before an event sound numbers first, ends last",
            test::BuildSwf(SwfTimeline()
                               .SoundStreamHead(kMp3Stereo44k, 1152)
                               .DefineSound(1, kPcm8, 2, {1, 2})
                               .Mp3StreamBlock(1152, 0, {9})
                               .End()),
            OutputFormat::Wav, {}, {"intro_002.wav", "intro_001.mp3"}, {{1, 2}, {9}}, {2, 0}},
        {"a second head ends the first stream",
            test::BuildSwf(SwfTimeline()
                               .SoundStreamHead(kMp3Stereo44k, 1152)
                               .Mp3StreamBlock(1152, 0, {1})
                               .SoundStreamHead(kPcm8, 2, true)
                               .SoundStreamBlock({5, 6})
                               .End()),
            OutputFormat::Wav, {}, {"intro_001.mp3", "intro_002.wav"}, {{1}, {5, 6}}},
        {"a head without blocks leaves nothing",
            test::BuildSwf(SwfTimeline().SoundStreamHead(kMp3Stereo44k, 1152).ShowFrame().End())},
        {"MP3 blocks that claim no samples still make a stream",
            test::BuildSwf(SwfTimeline()
                               .SoundStreamHead(kMp3Stereo44k, 1152)
                               .Mp3StreamBlock(0, 0, {1, 2, 3})
                               .Mp3StreamBlock(0, 0, {4})
                               .End()),
            OutputFormat::Mp3, {}, {"intro.mp3"}, {{1, 2, 3, 4}}, {0}},
        {"a block before any head changes nothing",
            test::BuildSwf(SwfTimeline().SoundStreamBlock({1, 2, 3, 4}).End())},
        {"End inside a sprite ends only the sprite",
            test::BuildSwf(
                SwfTimeline().Sprite(5, endedSprite).DefineSound(11, kPcm8, 2, {5, 6}).End()),
            OutputFormat::Wav, {}, {"intro_001.wav", "intro_002.wav"}, {{1, 2}, {5, 6}}},
        {"End ends the main timeline",
            test::BuildSwf(SwfTimeline().End().DefineSound(11, kPcm8, 2, {5, 6}))},
        {"a tag past the end of a sprite stops only the sprite",
            test::BuildSwf(SwfTimeline()
                               .Sprite(5, SwfTimeline().Raw({0x8F, 0x03, 9, 9})) // 15 bytes claimed
                               .DefineSound(11, kPcm8, 2, {5, 6})
                               .End()),
            OutputFormat::Wav, {}, {"intro.wav"}, {{5, 6}}},
        {"a tag past the end of the movie stops the walk",
            test::BuildSwf(SwfTimeline()
                               .DefineSound(11, kPcm8, 2, {5, 6})
                               .Raw({0xBF, 0x03, 0xFF, 0xFF, 0xFF, 0xFF})
                               .DefineSound(12, kPcm8, 2, {7, 8})),
            OutputFormat::Wav, {}, {"intro.wav"}, {{5, 6}}},
        {"tags not about sound are passed over by their length",
            test::BuildSwf(SwfTimeline()
                               .Tag(46, Pattern(70, 1))
                               .Tag(1000, Pattern(3, 1))
                               .Tag(13, {0x3F, 0x03})
                               .DefineSound(11, kPcm8, 2, {5, 6})
                               .End()),
            OutputFormat::Wav, {}, {"intro.wav"}, {{5, 6}}},
        // The sprite's stream ends with the sprite; the outer one goes on
        // after it and ends with the movie.
        {"a sprite suspends the outer stream", test::BuildSwf(suspended.End()), OutputFormat::Mp3,
            {}, {"intro_002.mp3", "intro_001.mp3"},
            {Mp3StreamData(100, 0, 2), Mp3StreamData(0, 0, 4)}, {0, 0}},
        {"streams in nested sprites", test::BuildSwf(SwfTimeline().Sprite(2, nested).End()),
            OutputFormat::Mp3, {}, {"intro_002.mp3", "intro_001.mp3"},
            {Mp3StreamData(50, 0, 1), Mp3StreamData(20, 0, 2)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        std::vector<std::string> folder = {"intro.swf"};
        for (const Taken& taken : c.existing) {
            const std::string path = run.Path(taken.name);
            if (taken.kind == Kind::File)
                run.folder.WriteFile(taken.name, {42});
            else if (taken.kind == Kind::Folder)
                ASSERT_TRUE(files::CreateFolder(path));
            else
                ASSERT_EQ(::symlink("nowhere", path.c_str()), 0);
            folder.push_back(taken.name);
        }
        const ConversionResult result = run.Run(c.swf, c.target);
        ASSERT_TRUE(result.converted());
        EXPECT_EQ(FileNames(result.outputs), c.outputs);
        for (const ExtractedSound& sound : result.outputs) {
            EXPECT_TRUE(sound.onDisk) << sound.path;
            EXPECT_EQ(sound.path.substr(sound.path.size() - 4),
                sound.format == OutputFormat::Mp3 ? ".mp3" : ".wav");
        }
        folder.insert(folder.end(), c.outputs.begin(), c.outputs.end());
        EXPECT_EQ(run.folder.List(), Sorted(folder));
        for (const Taken& taken : c.existing) {
            if (taken.kind == Kind::File) {
                EXPECT_EQ(test::ReadWholeFile(run.Path(taken.name)), Bytes{42}) << taken.name;
            }
        }
        if (!c.contents.empty()) {
            ASSERT_EQ(result.outputs.size(), c.contents.size());
            for (std::size_t i = 0; i < c.contents.size(); ++i)
                EXPECT_EQ(Contents(result.outputs[i]), c.contents[i]) << i;
        }
        if (!c.sampleCounts.empty()) {
            ASSERT_EQ(result.outputs.size(), c.sampleCounts.size());
            for (std::size_t i = 0; i < c.sampleCounts.size(); ++i)
                EXPECT_EQ(result.outputs[i].sampleCount, c.sampleCounts[i]) << i;
        }
    }
}

// With symbol names, an event sound the movie links to a name takes it in
// place of its number; the numbers of the others stay as they were.
TEST(MovieConversionTest, EventSoundsTakeTheNamesTheMovieLinksThemUnder)
{
    using test::kTagExportAssets;
    using test::kTagSymbolClass;
    // A stream, then sounds 1 to 3 numbered 2 to 4; the stream ends last.
    const auto movie = [](const test::SwfSymbolNames& exported,
                           const test::SwfSymbolNames& classes = {}) {
        return SwfTimeline()
            .SoundStreamHead(kPcm8, 2)
            .SoundStreamBlock({1, 2})
            .DefineSound(1, kPcm8, 2, {3, 4})
            .DefineSound(2, kPcm8, 2, {5, 6})
            .DefineSound(3, kPcm8, 2, {7, 8})
            .SymbolNames(kTagExportAssets, exported)
            .SymbolNames(kTagSymbolClass, classes);
    };
    const Bytes named = test::BuildSwf(
        movie({{2, "bgm forest?"}, {1, "jump_export"}}, {{1, "a.b.Jump"}, {0, "Main"}}).End());
    const Bytes sameName = test::BuildSwf(movie({{1, "Jump"}, {2, "Jump"}}).End());
    const Bytes cutSprite = test::BuildSwf(
        SwfTimeline()
            .DefineSound(1, kPcm8, 2, {3, 4})
            .Sprite(5, SwfTimeline().SymbolNames(kTagSymbolClass, {{1, "Jump"}}).End())
            .End());
    struct Case {
        const char* name;
        Bytes swf;
        OutputFormat target = OutputFormat::Wav;
        OutputNaming naming = OutputNaming::Symbols;
        std::vector<std::string> existing = {};
        std::vector<std::string> outputs = {};
    };
    const std::vector<Case> cases = {
        {"numbers", named, OutputFormat::Wav, OutputNaming::Numbers, {},
            {"intro_002.wav", "intro_003.wav", "intro_004.wav", "intro_001.wav"}},
        {"a class name before an exported one", named, OutputFormat::Wav, OutputNaming::Symbols, {},
            {"Jump.wav", "bgm forest_.wav", "intro_004.wav", "intro_001.wav"}},
        {"converted, numbers", named, OutputFormat::Mp3, OutputNaming::Numbers, {},
            {"intro_001.mp3", "intro_002.mp3", "intro_003.mp3", "intro_004.mp3"}},
        {"converted", named, OutputFormat::Mp3, OutputNaming::Symbols, {},
            {"Jump.mp3", "bgm forest_.mp3", "intro_003.mp3", "intro_004.mp3"}},
        {"one name for two sounds", sameName, OutputFormat::Wav, OutputNaming::Symbols, {},
            {"Jump.wav", "Jump_1.wav", "intro_004.wav", "intro_001.wav"}},
        {"a name taken on disk", sameName, OutputFormat::Wav, OutputNaming::Symbols,
            {"Jump.wav", "Jump_2.wav"},
            {"Jump_1.wav", "Jump_3.wav", "intro_004.wav", "intro_001.wav"}},
        {"the name of another output of the movie", test::BuildSwf(movie({{1, "intro_004"}}).End()),
            OutputFormat::Wav, OutputNaming::Symbols, {},
            {"intro_004_1.wav", "intro_003.wav", "intro_004.wav", "intro_001.wav"}},
        {"names of no sound, of nothing left, from a sprite",
            test::BuildSwf(
                movie({{1, " ..."}, {99, "Other"}})
                    .Sprite(6, SwfTimeline().SymbolNames(kTagSymbolClass, {{3, "Hit"}}).End())
                    .End()),
            OutputFormat::Wav, OutputNaming::Symbols, {},
            {"intro_002.wav", "intro_003.wav", "Hit.wav", "intro_001.wav"}},
        {"a single sound",
            test::BuildSwf(SwfTimeline()
                               .DefineSound(1, kPcm8, 2, {3, 4})
                               .SymbolNames(kTagExportAssets, {{1, "Jump"}})
                               .End()),
            OutputFormat::Wav, OutputNaming::Symbols, {}, {"Jump.wav"}},
        // The data ends inside the sprite: what it said is taken back.
        {"a name in a cut sprite", Bytes(cutSprite.begin(), cutSprite.end() - 3), OutputFormat::Wav,
            OutputNaming::Symbols, {}, {"intro.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        run.Existing(c.existing);
        const ConversionResult result = run.Run(c.swf, c.target, c.naming);
        ASSERT_TRUE(result.converted());
        EXPECT_EQ(FileNames(result.outputs), c.outputs);
        std::vector<std::string> folder = {"intro.swf"};
        folder.insert(folder.end(), c.existing.begin(), c.existing.end());
        folder.insert(folder.end(), c.outputs.begin(), c.outputs.end());
        EXPECT_EQ(run.folder.List(), Sorted(folder));
        if (c.target == OutputFormat::Wav && c.outputs.size() == 4) {
            const std::vector<Bytes> contents = {{3, 4}, {5, 6}, {7, 8}, {1, 2}};
            for (std::size_t i = 0; i < contents.size(); ++i)
                EXPECT_EQ(Contents(result.outputs[i]), contents[i]) << i;
        }
    }
}

// An MP3 event sound and an ADPCM stream: the sound in the other format is
// converted and takes the lowest free number, the sound already in the
// target format keeps its own.
TEST(MovieConversionTest, EverySoundEndsInTheTargetFormat)
{
    const Bytes frames = Mp3Frames(11025);
    ASSERT_FALSE(frames.empty());
    SwfTimeline tags;
    tags.DefineSound(1, kMp3Mono22k, 11025, WithSeekField(frames))
        .SoundStreamHead(kAdpcmMono22k, 2048);
    for (int block = 0; block < 2; ++block) {
        tags.SoundStreamBlock(test::EncodeAdpcm(test::Sines(2048, 1, 22050, {300}), false, 4))
            .ShowFrame();
    }
    tags.End();
    const Bytes plain = test::BuildSwf(tags);

    struct Case {
        const char* name;
        OutputFormat target = OutputFormat::Mp3;
        bool compressed = false;
        std::vector<std::string> outputs;
    };
    const Case cases[] = {
        {"to MP3", OutputFormat::Mp3, false, {"intro_001.mp3", "intro_002.mp3"}},
        {"to WAV, compressed movie", OutputFormat::Wav, true, {"intro_001.wav", "intro_002.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        test::SwfFileOptions options;
        options.compressed = c.compressed;
        const ConversionResult result = run.Run(test::BuildSwf(tags, options), c.target);
        ASSERT_TRUE(result.converted());
        const std::vector<ExtractedSound>& sounds = result.outputs;
        EXPECT_EQ(FileNames(sounds), c.outputs);
        std::vector<std::string> folder = c.outputs;
        folder.push_back("intro.swf");
        EXPECT_EQ(run.folder.List(), Sorted(folder));
        ASSERT_EQ(sounds.size(), 2u);
        for (const ExtractedSound& sound : sounds) {
            EXPECT_EQ(sound.format, c.target) << sound.path;
            EXPECT_TRUE(sound.onDisk) << sound.path;
        }
        EXPECT_EQ(sounds[1].sampleRate, 22050u);
        if (c.target == OutputFormat::Mp3) {
            EXPECT_EQ(test::ReadWholeFile(sounds[0].path), frames);
            const test::Mp3Walk walk = test::WalkMp3Frames(test::ReadWholeFile(sounds[1].path));
            EXPECT_EQ(walk.error, "");
            EXPECT_FALSE(walk.frames.empty());
            // The MP3's own count: its frames, the encoder's delay and padding
            // with the 4096 samples.
            EXPECT_EQ(sounds[1].sampleCount, walk.frames.size() * 576);
        } else {
            EXPECT_EQ(sounds[1].sampleCount, 4096u);
        }
        if (c.target == OutputFormat::Mp3) {
        } else {
            const std::optional<test::WavContents> wav = test::ReadWav(sounds[0].path);
            ASSERT_TRUE(wav);
            EXPECT_EQ(wav->format, MakeWavFormat(false, 16, 22050));
            EXPECT_EQ(sounds[0].bitsPerSample, 16);
        }

        // One caption before the load; the walk counts the inflated movie.
        EXPECT_EQ(run.progress.captions, std::vector<std::string>{"Loading SWF..."});
        EXPECT_EQ(StageCaptions(run.progress), std::vector<std::string>{"Decoding SWF..."});
        const RecordingProgress::Stage& walk = run.progress.stages[0];
        EXPECT_EQ(walk.total, plain.size());
        ASSERT_FALSE(walk.positions.empty());
        EXPECT_EQ(walk.positions.back(), plain.size());
    }
}

// Kept in their original formats the sounds are named as the walk met them,
// none being converted (the MP3 copied, the rest decoded into WAV); in FLAC
// each is decoded, and numbered as converted sounds are.
TEST(MovieConversionTest, SoundsKeptInTheirOriginalFormatsOrAllInFlac)
{
    const Bytes frames = Mp3Frames(11025);
    ASSERT_FALSE(frames.empty());
    const Bytes pcm8 = Bytes(3000, 0x90);
    SwfTimeline tags;
    tags.SoundStreamHead(kUnsupported, 100)
        .SoundStreamBlock({1, 2, 3})
        .DefineSound(1, kMp3Mono22k, 11025, WithSeekField(frames))
        .SoundStreamHead(kAdpcmMono22k, 2048, true);
    for (int block = 0; block < 2; ++block) {
        tags.SoundStreamBlock(test::EncodeAdpcm(test::Sines(2048, 1, 22050, {300}), false, 4))
            .ShowFrame();
    }
    tags.DefineSound(2, {0, 2, false, false}, 3000, pcm8).End();
    const Bytes swf = test::BuildSwf(tags);

    const struct {
        const char* name;
        bool original;
        OutputFormat target;
        std::vector<std::string> outputs;
        std::vector<OutputFormat> formats;
    } cases[] = {
        // The soundless head uses up _001; the stream ends last.
        {"original", true, OutputFormat::Mp3, {"intro_002.mp3", "intro_004.wav", "intro_003.wav"},
            {OutputFormat::Mp3, OutputFormat::Wav, OutputFormat::Wav}},
        {"original whatever the target", true, OutputFormat::Flac,
            {"intro_002.mp3", "intro_004.wav", "intro_003.wav"},
            {OutputFormat::Mp3, OutputFormat::Wav, OutputFormat::Wav}},
        {"FLAC", false, OutputFormat::Flac, {"intro_001.flac", "intro_002.flac", "intro_003.flac"},
            {OutputFormat::Flac, OutputFormat::Flac, OutputFormat::Flac}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        run.original = c.original;
        const ConversionResult result = run.Run(swf, c.target);
        ASSERT_TRUE(result.converted());
        EXPECT_EQ(result.warnings,
            std::vector<std::string>{"the stream of the main timeline: unsupported sound format "
                                     "15 (device-specific), not saved"});
        const std::vector<ExtractedSound>& sounds = result.outputs;
        EXPECT_EQ(FileNames(sounds), c.outputs);
        ASSERT_EQ(sounds.size(), 3u);
        const std::uint32_t counts[] = {11025, 3000, 4096};
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            SCOPED_TRACE(sounds[i].path);
            EXPECT_EQ(sounds[i].format, c.formats[i]);
            EXPECT_EQ(sounds[i].sampleRate, 22050u);
            if (sounds[i].format == OutputFormat::Flac) {
                const std::optional<test::DecodedFlac> flac =
                    test::DecodeFlac(test::ReadWholeFile(sounds[i].path));
                ASSERT_TRUE(flac);
                EXPECT_EQ(flac->sampleRate, 22050u);
                EXPECT_EQ(flac->bitsPerSample, 16u);
                EXPECT_EQ(sounds[i].bitsPerSample, 16);
                // The MP3 event sound decodes to what its fields say a
                // player plays.
                EXPECT_EQ(flac->totalSamples, counts[i]);
                EXPECT_EQ(sounds[i].sampleCount, counts[i]);
            } else if (sounds[i].format == OutputFormat::Mp3) {
                // Copied: the samples its frames hold.
                const test::Mp3Walk walk = test::WalkMp3Frames(test::ReadWholeFile(sounds[i].path));
                EXPECT_EQ(sounds[i].sampleCount, walk.frames.size() * 576);
            } else {
                EXPECT_EQ(sounds[i].sampleCount, counts[i]);
            }
        }
        if (c.original) {
            EXPECT_EQ(test::ReadWholeFile(sounds[0].path), frames);
            EXPECT_EQ(Contents(sounds[1]), pcm8);
        }
    }
}

// MP3 always decodes to 16 bits, whatever the size flag of the movie says;
// the record keeps the movie's sample count.
TEST(MovieConversionTest, Mp3SoundBecomesA16BitWav)
{
    const Bytes frames = Mp3Frames(11025);
    ASSERT_FALSE(frames.empty());
    constexpr SoundFormat kFlaggedEightBit = {2, 2, false, false};
    Conversion run;
    const ConversionResult result = run.Run(
        test::BuildSwf(
            SwfTimeline().DefineSound(1, kFlaggedEightBit, 11025, WithSeekField(frames)).End()),
        OutputFormat::Wav);
    ASSERT_TRUE(result.converted());
    EXPECT_EQ(result.outputs,
        std::vector<ExtractedSound>{
            EventRecord(Record(1, 16, 22050, 11025, OutputFormat::Wav, run.Path("intro.wav")), 1)});
    EXPECT_EQ(run.folder.List(), (std::vector<std::string>{"intro.swf", "intro.wav"}));
    const std::optional<test::WavContents> wav = test::ReadWav(run.Path("intro.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format, MakeWavFormat(false, 16, 22050));
    EXPECT_EQ(wav->data.size(), 11025u * 2); // as a player plays it
}

// Decoded, an MP3 event sound is what a player plays of it: the seek samples
// skipped, then its sample count, when its frames hold that many; fields
// that do not fit the frames leave the whole decode, with a warning. A copy
// stays byte for byte whatever the fields say.
TEST(MovieConversionTest, Mp3EventSoundsDecodeAsPlayersPlayThem)
{
    const Bytes frames = Mp3Frames(11025);
    ASSERT_FALSE(frames.empty());
    const std::size_t held = test::WalkMp3Frames(frames).frames.size() * 576;
    // The whole decode, as the same movie with fields that do not fit gives it.
    const auto decode = [&](std::int16_t seek, std::uint32_t count, OutputFormat target) {
        Conversion run;
        Bytes data = WithSeekField(frames);
        data[0] = static_cast<std::uint8_t>(seek);
        data[1] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(seek) >> 8);
        const ConversionResult result = run.Run(
            test::BuildSwf(SwfTimeline().DefineSound(1, kMp3Mono22k, count, data).End()), target);
        EXPECT_TRUE(result.converted());
        EXPECT_EQ(result.outputs.size(), 1u);
        return std::make_pair(
            result, result.outputs.empty() ? Bytes() : Contents(result.outputs[0]));
    };
    const auto [whole, wholeData] =
        decode(0, static_cast<std::uint32_t>(held + 1), OutputFormat::Wav);
    ASSERT_EQ(wholeData.size(), held * 2);
    const std::string misfit = "the seek and sample fields of an MP3 sound do not match its "
                               "frames: it is saved whole, as decoded";
    EXPECT_EQ(whole.warnings, std::vector<std::string>{misfit});

    const struct {
        const char* name;
        std::int16_t seek;
        std::uint32_t count;
        std::size_t first; // of the whole decode, in samples; kept = count
        bool fits;
    } cases[] = {
        {"no seek", 0, 11025, 0, true},
        {"the encoder's delay skipped", 1105, 11025, 1105, true},
        {"to the last sample", 1105, static_cast<std::uint32_t>(held - 1105), 1105, true},
        {"a negative seek", -5, 11025, 0, false},
        {"no sample declared", 0, 0, 0, false},
        {"one sample more than the frames hold", 1105, static_cast<std::uint32_t>(held - 1104), 0,
            false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto [result, data] = decode(c.seek, c.count, OutputFormat::Wav);
        if (!c.fits) {
            EXPECT_EQ(data, wholeData);
            EXPECT_EQ(result.warnings, std::vector<std::string>{misfit});
            EXPECT_EQ(result.outputs[0].sampleCount, held);
            continue;
        }
        EXPECT_TRUE(result.warnings.empty());
        EXPECT_EQ(result.outputs[0].sampleCount, c.count);
        EXPECT_EQ(data,
            Bytes(wholeData.begin() + static_cast<std::ptrdiff_t>(c.first * 2),
                wholeData.begin() + static_cast<std::ptrdiff_t>((c.first + c.count) * 2)));
        // The same sound copied is its frames as they came.
        const auto [copied, copy] = decode(c.seek, c.count, OutputFormat::Mp3);
        EXPECT_EQ(copy, frames);
        EXPECT_EQ(copied.outputs[0].sampleCount, held);
    }
}

// The record of a sound encoded to MP3 is the MP3's: its rate, and the
// samples its frames hold at that rate.
TEST(MovieConversionTest, EncodedRecordTakesTheMp3Rate)
{
    struct Case {
        const char* name;
        SoundFormat format;
        std::size_t frames = 0;
        Bytes data;
        std::uint16_t channels = 0;
        std::uint32_t rate = 0;
        int channelMode = 0; // of the MP3 frames
    };
    const std::vector<Case> cases = {
        {"5512 Hz mono 16-bit", {3, 0, true, false}, 2756, Pcm16(2756, 1, 5512), 1, 11025, 3},
        {"22050 Hz stereo 8-bit", {0, 2, false, true}, 4000, Bytes(8000, 0x70), 2, 22050, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        const auto count = static_cast<std::uint32_t>(c.frames);
        const ConversionResult result =
            run.Run(test::BuildSwf(SwfTimeline().DefineSound(1, c.format, count, c.data).End()),
                OutputFormat::Mp3);
        ASSERT_TRUE(result.converted());
        ASSERT_EQ(result.outputs.size(), 1u);
        const ExtractedSound& sound = result.outputs[0];
        EXPECT_EQ(sound.path, run.Path("intro.mp3"));
        EXPECT_EQ(sound.format, OutputFormat::Mp3);
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.sampleRate, c.rate);
        const test::Mp3Walk walk = test::WalkMp3Frames(test::ReadWholeFile(sound.path));
        ASSERT_EQ(walk.error, "");
        ASSERT_FALSE(walk.frames.empty());
        EXPECT_EQ(sound.sampleCount, walk.frames.size() * (c.rate >= 32000 ? 1152 : 576));
        // Resampled, the sound lasts as long as it did.
        EXPECT_GE(static_cast<double>(sound.sampleCount) / sound.sampleRate,
            static_cast<double>(count) / FlashSoundFormat::FromByte(c.format.Byte()).SampleRate());
        EXPECT_EQ(walk.frames[0].sampleRate, static_cast<int>(c.rate));
        EXPECT_EQ(walk.frames[0].channelMode, c.channelMode);
    }
}

// G.711 and Speex sounds decode to 16-bit mono, G.711 at 8 kHz and Speex at
// 16 kHz, whatever their tags claim of rate, size, type and sample count:
// the records count what was decoded. An event sound's Speex data is one
// run of frames, a stream's blocks a packet each; the stream's damaged
// block costs only its own frames. Half a second (a second for the Speex
// stream) of a 1 kHz tone comes through, into WAV files or through LAME.
TEST(MovieConversionTest, G711AndSpeexSoundsDecode)
{
    const std::vector<std::int16_t> tone8k = test::Sines(4000, 1, 8000, {1000});
    const std::vector<std::int16_t> tone16k = test::Sines(16000, 1, 16000, {1000});
    const Bytes aLaw = test::EncodeG711(G711Law::ALaw, tone8k);
    const Bytes muLaw = test::EncodeG711(G711Law::MuLaw, tone8k);
    // 25 frames in one run.
    const Bytes speexRun =
        test::EncodeSpeex(std::vector<std::int16_t>(tone16k.begin(), tone16k.begin() + 8000), {25})
            .at(0);
    std::vector<Bytes> speexBlocks = test::EncodeSpeex(tone16k, {2});
    ASSERT_EQ(speexBlocks.size(), 25u);
    speexBlocks[10] = Bytes(speexBlocks[10].size(), 0x55);

    SwfTimeline tags;
    tags.DefineSound(1, {7, 0, false, true}, 2000, aLaw)
        .DefineSound(2, {11, 1, false, false}, 100, speexRun)
        .SoundStreamHead({8, 1, false, true}, 100);
    for (std::size_t at = 0; at < muLaw.size(); at += 800)
        tags.SoundStreamBlock(Bytes(muLaw.begin() + at, muLaw.begin() + at + 800)).ShowFrame();
    tags.SoundStreamHead({11, 3, true, true}, 640, true);
    for (const Bytes& block : speexBlocks)
        tags.SoundStreamBlock(block).ShowFrame();
    const Bytes swf = test::BuildSwf(tags.End());

    const struct {
        std::uint32_t rate; // of the WAV file
        std::uint32_t mp3Rate;
        std::uint32_t count;
        double tolerance; // of the tone's frequency
    } sounds[] = {
        {8000, 11025, 4000, 10},
        {16000, 22050, 8000, 10},
        {8000, 11025, 4000, 10}, // the first stream ends at the second head
        // The decoder takes a few frames to settle after the gap.
        {16000, 22050, 48 * 320, 100},
    };
    for (const OutputFormat target : {OutputFormat::Wav, OutputFormat::Mp3}) {
        const bool mp3 = target == OutputFormat::Mp3;
        SCOPED_TRACE(mp3 ? "to MP3" : "to WAV");
        Conversion run;
        const ConversionResult result = run.Run(swf, target);
        ASSERT_TRUE(result.converted());
        EXPECT_TRUE(result.warnings.empty());
        const std::string extension = mp3 ? ".mp3" : ".wav";
        EXPECT_EQ(FileNames(result.outputs),
            (std::vector<std::string>{"intro_001" + extension, "intro_002" + extension,
                "intro_003" + extension, "intro_004" + extension}));
        ASSERT_EQ(result.outputs.size(), std::size(sounds));
        for (std::size_t i = 0; i < std::size(sounds); ++i) {
            SCOPED_TRACE(i);
            const ExtractedSound& sound = result.outputs[i];
            const auto& expected = sounds[i];
            EXPECT_EQ(sound.format, target);
            EXPECT_EQ(sound.channels, 1);
            EXPECT_EQ(sound.bitsPerSample, 16);
            if (mp3) {
                const test::Mp3Walk walk = test::WalkMp3Frames(test::ReadWholeFile(sound.path));
                EXPECT_EQ(sound.sampleCount, walk.frames.size() * 576);
            } else {
                EXPECT_EQ(sound.sampleCount, expected.count);
            }
            if (!mp3) {
                EXPECT_EQ(sound.sampleRate, expected.rate);
                const std::optional<test::WavContents> wav = test::ReadWav(sound.path);
                ASSERT_TRUE(wav);
                EXPECT_EQ(wav->format, MakeWavFormat(false, 16, expected.rate));
                const std::vector<std::int16_t> samples = test::Samples16(wav->data);
                EXPECT_EQ(samples.size(), expected.count);
                EXPECT_NEAR(test::ToneFrequency(samples, static_cast<int>(expected.rate)), 1000,
                    expected.tolerance);
            } else {
                EXPECT_EQ(sound.sampleRate, expected.mp3Rate);
                const std::optional<test::DecodedMp3> decoded =
                    test::DecodeMp3(test::ReadWholeFile(sound.path));
                ASSERT_TRUE(decoded);
                EXPECT_EQ(decoded->sampleRate, expected.mp3Rate);
                EXPECT_EQ(decoded->channels, 1u);
                EXPECT_NEAR(
                    test::ToneFrequency(decoded->samples, static_cast<int>(expected.mp3Rate)), 1000,
                    expected.tolerance);
            }
        }
    }
}

// G.711 and Speex sounds that hold nothing or nothing sensible: each sound
// with data becomes a WAV file of what decodes, its record counting the
// file's samples; G.711 blocks of no bytes count no sample, so that stream
// leaves nothing.
TEST(MovieConversionTest, HostileG711AndSpeexSounds)
{
    Bytes garbage(5000);
    std::uint32_t state = 7;
    for (std::uint8_t& byte : garbage) {
        state = state * 1103515245u + 12345u;
        byte = static_cast<std::uint8_t>(state >> 24);
    }
    SwfTimeline oneByteBlocks;
    oneByteBlocks.SoundStreamHead({11, 1, true, false}, 320);
    for (unsigned byte = 0; byte < 256; ++byte)
        oneByteBlocks.SoundStreamBlock({static_cast<std::uint8_t>(byte)});
    struct Case {
        const char* name;
        SwfTimeline tags;
        std::size_t outputs;
    };
    const std::vector<Case> cases = {
        {"empty event sounds",
            SwfTimeline()
                .DefineSound(1, {7, 1, true, false}, 100, {})
                .DefineSound(2, {8, 1, true, false}, 0, {})
                .DefineSound(3, {11, 1, true, false}, 4000000000u, {}),
            3},
        {"a Speex event sound of garbage",
            SwfTimeline().DefineSound(1, {11, 1, true, false}, 100, garbage), 1},
        {"a Speex event sound of one byte",
            SwfTimeline().DefineSound(1, {11, 1, true, false}, 100, {0}), 1},
        {"Speex blocks of one byte", oneByteBlocks, 1},
        {"Speex blocks of garbage",
            SwfTimeline()
                .SoundStreamHead({11, 1, true, false}, 320)
                .SoundStreamBlock(garbage)
                .SoundStreamBlock(Bytes(garbage.begin(), garbage.begin() + 40)),
            1},
        {"G.711 blocks of no bytes",
            SwfTimeline().SoundStreamHead({7, 1, true, false}, 320).SoundStreamBlock({}), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        const ConversionResult result =
            run.Run(test::BuildSwf(SwfTimeline(c.tags).End()), OutputFormat::Wav);
        ASSERT_TRUE(result.converted());
        ASSERT_EQ(result.outputs.size(), c.outputs);
        for (const ExtractedSound& sound : result.outputs) {
            const std::optional<test::WavContents> wav = test::ReadWav(sound.path);
            ASSERT_TRUE(wav);
            EXPECT_EQ(sound.sampleCount, wav->data.size() / 2) << sound.path;
        }
    }
}

// A sound of which nothing converts keeps its own format and its number;
// the other sounds are still converted.
TEST(MovieConversionTest, ASoundThatDoesNotConvertKeepsItsOwnFormat)
{
    const Bytes frames = Mp3Frames(4000);
    ASSERT_FALSE(frames.empty());
    // No samples to encode, no frame to decode.
    const SwfTimeline emptyPcm = SwfTimeline().DefineSound(1, kPcmMono22k, 100, {});
    const SwfTimeline emptyMp3 = SwfTimeline().DefineSound(1, kMp3Mono22k, 100, {0, 0});
    struct Case {
        const char* name;
        SwfTimeline tags;
        OutputFormat target = OutputFormat::Mp3;
        std::vector<std::string> outputs;
        std::vector<OutputFormat> formats;
        // Of the sound that keeps its format, as its file holds it.
        std::uint32_t rate = 0;
        std::uint16_t bits = 0;
    };
    // The PCM holds no frame of the 100 claimed: a WAV file without samples;
    // the MP3 that did not decode is kept as it came, an MP3 file of no frame.
    const std::vector<Case> cases = {
        {"to MP3", SwfTimeline(emptyPcm).DefineSound(2, kPcmMono22k, 4000, Pcm16(4000, 1, 22050)),
            OutputFormat::Mp3, {"intro_001.wav", "intro_002.mp3"},
            {OutputFormat::Wav, OutputFormat::Mp3}, 22050, 16},
        {"to WAV", SwfTimeline(emptyMp3).DefineSound(2, kMp3Mono22k, 4000, WithSeekField(frames)),
            OutputFormat::Wav, {"intro_001.mp3", "intro_002.wav"},
            {OutputFormat::Mp3, OutputFormat::Wav}, 0, 0},
        {"the only sound", emptyPcm, OutputFormat::Mp3, {"intro.wav"}, {OutputFormat::Wav}, 22050,
            16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        const ConversionResult result =
            run.Run(test::BuildSwf(SwfTimeline(c.tags).End()), c.target);
        ASSERT_TRUE(result.converted());
        const std::vector<ExtractedSound>& sounds = result.outputs;
        EXPECT_EQ(FileNames(sounds), c.outputs);
        std::vector<std::string> folder = c.outputs;
        folder.push_back("intro.swf");
        EXPECT_EQ(run.folder.List(), Sorted(folder));
        ASSERT_EQ(sounds.size(), c.formats.size());
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            EXPECT_EQ(sounds[i].format, c.formats[i]) << sounds[i].path;
            EXPECT_TRUE(sounds[i].onDisk) << sounds[i].path;
        }
        EXPECT_EQ(sounds[0].sampleCount, 0u);
        EXPECT_EQ(sounds[0].sampleRate, c.rate);
        EXPECT_EQ(sounds[0].bitsPerSample, c.bits);
    }
}

TEST(MovieConversionTest, MovieWithoutSoundsLeavesOnlyTheSource)
{
    struct Case {
        const char* name;
        SwfTimeline tags;
    };
    const std::vector<Case> cases = {
        {"no sound tags", SwfTimeline().ShowFrame().End()},
        {"only a format-15 stream",
            SwfTimeline().SoundStreamHead(kUnsupported, 100).SoundStreamBlock({1, 2, 3}).End()},
        {"a stream head without blocks", SwfTimeline().SoundStreamHead(kPcmMono22k, 100).End()},
    };
    for (const Case& c : cases) {
        for (const OutputFormat target : {OutputFormat::Mp3, OutputFormat::Wav}) {
            SCOPED_TRACE(testing::Message()
                << c.name << (target == OutputFormat::Mp3 ? " to MP3" : " to WAV"));
            Conversion run;
            const ConversionResult result = run.Run(test::BuildSwf(c.tags), target);
            EXPECT_TRUE(result.converted());
            EXPECT_TRUE(result.outputs.empty());
            EXPECT_EQ(run.folder.List(), std::vector<std::string>{"intro.swf"});
            EXPECT_EQ(StageCaptions(run.progress), std::vector<std::string>{"Decoding SWF..."});
        }
    }
}

// A cancel at any report, in the main timeline or in a sprite, leaves only
// what was there before: the source and the user's own file.
TEST(MovieConversionTest, CancelAtAnyPointLeavesNothingOfTheCall)
{
    SwfTimeline pcmSounds;
    SwfTimeline mp3Sounds;
    const Bytes frames = Mp3Frames(4000);
    ASSERT_FALSE(frames.empty());
    for (std::uint16_t id = 1; id <= 2; ++id) {
        pcmSounds.DefineSound(id, kPcmMono22k, 4000, Pcm16(4000, 1, 22050)).ShowFrame();
        mp3Sounds.DefineSound(id, kMp3Mono22k, 4000, WithSeekField(frames)).ShowFrame();
    }
    pcmSounds.Sprite(9,
        SwfTimeline().DefineSound(3, kPcmMono22k, 4000, Pcm16(4000, 1, 22050)).ShowFrame().End());
    mp3Sounds.Sprite(9,
        SwfTimeline().DefineSound(3, kMp3Mono22k, 4000, WithSeekField(frames)).ShowFrame().End());
    // A stream still open when a cancel stops the walk.
    pcmSounds.SoundStreamHead(kPcmMono22k, 500).SoundStreamBlock(Pcm16(500, 1, 22050)).End();
    mp3Sounds.End();

    struct Case {
        const char* name;
        Bytes swf;
        OutputFormat target = OutputFormat::Mp3;
        std::string userFile; // in the way of a converted sound's name
        std::vector<std::string> outputs; // without a cancel
    };
    const Case cases[] = {
        {"WAV sounds to MP3", test::BuildSwf(pcmSounds), OutputFormat::Mp3, "intro_002.mp3",
            {"intro_001.mp3", "intro_003.mp3", "intro_004.mp3", "intro_005.mp3"}},
        {"MP3 sounds to WAV", test::BuildSwf(mp3Sounds), OutputFormat::Wav, "intro_002.wav",
            {"intro_001.wav", "intro_003.wav", "intro_004.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = Sorted({"intro.swf", c.userFile});
        std::size_t reports = 0;
        {
            Conversion run;
            run.Existing({c.userFile});
            const ConversionResult result = run.Run(c.swf, c.target);
            ASSERT_TRUE(result.converted());
            EXPECT_EQ(FileNames(result.outputs), c.outputs);
            reports = ReportCount(run.progress);
            ASSERT_GE(reports, 8u); // the main timeline's tags and the sprite's
        }
        for (std::size_t cancelAt = 0; cancelAt < reports; ++cancelAt) {
            SCOPED_TRACE(testing::Message() << "cancel after " << cancelAt << " of " << reports);
            Conversion run;
            run.Existing({c.userFile});
            run.progress.CancelAfter(cancelAt);
            const ConversionResult result = run.Run(c.swf, c.target);
            EXPECT_FALSE(result.converted());
            EXPECT_TRUE(result.outputs.empty());
            EXPECT_EQ(run.folder.List(), before);
            EXPECT_EQ(test::ReadWholeFile(run.Path(c.userFile)), Bytes{42});
            // The walk sees the cancel at the next report at the latest.
            EXPECT_LE(ReportCount(run.progress), std::max<std::size_t>(cancelAt, 1) + 1);
        }
    }
}

TEST(MovieConversionTest, UnloadableSourceWritesNothing)
{
    test::SwfFileOptions tooShort;
    tooShort.declaredLength = 20;
    struct Case {
        const char* name;
        std::optional<Bytes> file; // none: missing
    };
    const std::vector<Case> cases = {
        {"missing", std::nullopt},
        {"not a movie", Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '\n'}},
        {"empty", Bytes{}},
        {"declared shorter than any movie", test::BuildSwf(SwfTimeline().End(), tooShort)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        ConversionRequest request;
        request.path = folder / "intro.swf";
        request.places = Nowhere();
        if (c.file)
            folder.WriteFile("intro.swf", *c.file);
        const std::vector<std::string> before = folder.List();
        RecordingProgress progress;
        const ConversionResult result = ConvertMovie(request, progress);
        EXPECT_FALSE(result.converted());
        EXPECT_TRUE(result.outputs.empty());
        EXPECT_EQ(folder.List(), before);
        EXPECT_EQ(progress.captions, std::vector<std::string>{"Loading SWF..."});
        EXPECT_TRUE(progress.stages.empty());
    }
}

// An event sound and a stream of 8-bit PCM.
Bytes TwoSounds()
{
    return test::BuildSwf(SwfTimeline()
                              .DefineSound(1, kPcm8, 2, {1, 2})
                              .SoundStreamHead({0, 1, false, false}, 4)
                              .SoundStreamBlock({1, 2, 3, 4})
                              .SoundStreamBlock({1, 2, 3, 4})
                              .End());
}

// The source's own folder, else SWF_MP3_Files in the documents folder, else
// in the program's folder, each created when missing. A folder that takes no
// file, even from root, is one below a regular file, and for the source the
// one the movie is read through: /proc/self/fd. When no place takes a file,
// the event sound is lost and the stream still counts its samples; their
// names come from the program folder's place, else the source's.
TEST(MovieConversionTest, OutputsFallBackToTheDocumentsThenTheProgramFolder)
{
    if (::access("/proc/self/fd", R_OK) != 0)
        GTEST_SKIP() << "no /proc/self/fd";
    enum class Place { Writable, Refusing, Unknown };
    struct Case {
        const char* name;
        const char* source; // in the test's folder; null: read through /proc/self/fd
        Place documents;
        Place program;
        // "$" the test's folder, "#" the name the source is read by.
        std::string base;
        bool written = true;
    };
    constexpr Place W = Place::Writable, R = Place::Refusing, U = Place::Unknown;
    const Case cases[] = {
        {"the source's folder", "music/intro.swf", W, W, "$/music/intro"},
        {"the documents folder", nullptr, W, W, "$/documents/SWF_MP3_Files/#"},
        {"no documents folder", nullptr, U, W, "$/program/SWF_MP3_Files/#"},
        {"the program's folder", nullptr, R, W, "$/program/SWF_MP3_Files/#"},
        {"nowhere: the program's folder stays", nullptr, R, R, "$/blocker/program/SWF_MP3_Files/#",
            false},
        {"nowhere and no program folder: the source's", nullptr, U, U, "/proc/self/fd/#", false},
        // Only the file name loses its extension.
        {"a dot in a folder name", "music/a.b/movie", W, W, "$/music/a.b/movie"},
        {"only the last extension", "music/intro.v2.swf", W, W, "$/music/intro.v2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        folder.WriteFile("blocker", {1});
        ASSERT_TRUE(files::CreateFolder(folder / "music"));
        ASSERT_TRUE(files::CreateFolder(folder / "music/a.b"));
        const auto place = [&](Place kind, const std::string& name) {
            if (kind == Place::Unknown)
                return std::string();
            if (kind == Place::Refusing)
                return folder / ("blocker/" + name);
            files::CreateFolder(folder / name);
            return folder / name;
        };
        const std::string documents = place(c.documents, "documents");
        const std::string program = place(c.program, "program");
        const std::string stored = folder.WriteFile(c.source ? c.source : "intro.swf", TwoSounds());
        const int descriptor = c.source ? -1 : ::open(stored.c_str(), O_RDONLY | O_CLOEXEC);
        const std::string readBy = std::to_string(descriptor);

        ConversionRequest request;
        request.path = c.source ? stored : "/proc/self/fd/" + readBy;
        request.output = OutputFormat::Wav;
        request.places = {[documents] { return documents; },
            [program] {
                return program;
            }};
        NullProgressSink progress;
        const ConversionResult result = ConvertMovie(request, progress);
        if (descriptor >= 0)
            ::close(descriptor);

        std::string base = c.base;
        if (const std::size_t mark = base.find('#'); mark != std::string::npos)
            base.replace(mark, 1, readBy);
        if (base[0] == '$')
            base.replace(0, 1, folder.path());
        const ExtractedSound stream =
            StreamRecord(Record(1, 8, 11025, 8, OutputFormat::Wav, base + "_002.wav", c.written));
        ASSERT_TRUE(result.converted());
        std::vector<std::string> expectedFiles = {
            c.source ? std::string(c.source) : std::string("intro.swf"), "blocker"};
        if (c.written) {
            EXPECT_EQ(result.outputs,
                (std::vector<ExtractedSound>{
                    EventRecord(Record(1, 8, 5512, 2, OutputFormat::Wav, base + "_001.wav"), 1),
                    stream}));
            for (const ExtractedSound& output : result.outputs)
                expectedFiles.push_back(output.path.substr(folder.path().size() + 1));
        } else {
            EXPECT_EQ(result.outputs, std::vector<ExtractedSound>{stream});
        }
        // Nothing else was left anywhere: finding a place writes nothing.
        EXPECT_EQ(test::FilesUnder(folder.path()), Sorted(expectedFiles));
    }
}

TEST(MovieConversionTest, AReadOnlyFolderFallsBack)
{
    TempFolder folder;
    const std::string readOnly = folder / "cdrom";
    ASSERT_TRUE(files::CreateFolder(readOnly));
    const std::string source = folder.WriteFile("cdrom/intro.swf", TwoSounds());
    ASSERT_EQ(::chmod(readOnly.c_str(), 0555), 0);
    if (File::CreateNew(readOnly + "/try")) {
        files::Remove(readOnly + "/try");
        ::chmod(readOnly.c_str(), 0755);
        GTEST_SKIP() << "this user may write into read-only folders";
    }
    const std::string documents = folder / "documents";
    ASSERT_TRUE(files::CreateFolder(documents));
    ConversionRequest request;
    request.path = source;
    request.output = OutputFormat::Wav;
    request.places = {[documents] { return documents; },
        [] {
            return std::string();
        }};
    NullProgressSink progress;
    const ConversionResult result = ConvertMovie(request, progress);
    ::chmod(readOnly.c_str(), 0755);
    ASSERT_TRUE(result.converted());
    EXPECT_EQ(
        FileNames(result.outputs), (std::vector<std::string>{"intro_001.wav", "intro_002.wav"}));
    EXPECT_EQ(files::ParentFolder(result.outputs.at(0).path), documents + "/SWF_MP3_Files");
}

// A DefineSound cut to `size` body bytes.
Bytes CutDefineSound(SoundFormat format, std::size_t size)
{
    Bytes body = {1, 0, format.Byte(), 0x40, 0, 0, 0, 0, 0};
    body.resize(size);
    return test::SwfTag(test::kTagDefineSound, body);
}

// A sound tag too short for its fixed fields yields nothing and takes no
// number (a stream head does); nothing is read past it.
TEST(MovieConversionTest, TagsShorterThanTheirFixedFieldsYieldNothing)
{
    struct Case {
        std::string name;
        SwfTimeline tags;
        std::string next = "intro.wav"; // the name of the intact sound
    };
    std::vector<Case> cases;
    for (std::uint8_t codec : {0, 1, 2, 4}) {
        const std::size_t fixed = codec == 2 ? 9 : 7; // with MP3's seek field
        for (std::size_t size = 0; size < fixed; ++size)
            cases.push_back({"DefineSound, codec " + std::to_string(codec) + ", " +
                    std::to_string(size) + " bytes",
                SwfTimeline().Raw(CutDefineSound({codec, 3, true, true}, size))});
    }
    for (std::size_t size = 0; size < 4; ++size) {
        cases.push_back({"MP3 block of " + std::to_string(size) + " bytes",
            SwfTimeline()
                .SoundStreamHead({2, 3, true, true}, 1152)
                .SoundStreamBlock(Bytes(size, 0x44)),
            "intro_002.wav"});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        // The sound after the damaged tag holds bytes a reader overrunning
        // the tag would take as its fields.
        c.tags.DefineSound(2, kPcm8, 0xFFFF, {0x99, 0x98, 0x97}).End();
        const ConversionResult result = run.Run(test::BuildSwf(c.tags), OutputFormat::Wav);
        ASSERT_TRUE(result.converted());
        ASSERT_EQ(result.outputs.size(), 1u);
        EXPECT_EQ(result.outputs[0].path, run.Path(c.next));
        EXPECT_EQ(result.outputs[0].sampleCount, 3u); // of the 0xFFFF claimed
        EXPECT_EQ(Contents(result.outputs[0]), (Bytes{0x99, 0x98, 0x97}));
        EXPECT_EQ(run.folder.List(), Sorted({"intro.swf", c.next}));
    }
}

// A record counts what its file holds, whatever the tag claims: the frames
// of a WAV file, the samples of an MP3 file's frames (counted here by the
// tests' own walker).
TEST(MovieConversionTest, RecordsCountWhatTheFileHoldsNotTheClaim)
{
    const Bytes adpcm = Pattern(10, 6);
    const SoundFormat kAdpcm8 = {1, 0, false, false};
    struct Case {
        const char* name;
        SwfTimeline tags;
        OutputFormat target;
        std::uint32_t count; // of a WAV file
    };
    const Case cases[] = {
        {"ADPCM claiming 4 billion, to WAV",
            SwfTimeline().DefineSound(1, kAdpcm8, 4'000'000'000u, adpcm), OutputFormat::Wav, 33},
        {"the same, to MP3", SwfTimeline().DefineSound(1, kAdpcm8, 4'000'000'000u, adpcm),
            OutputFormat::Mp3, 0},
        {"PCM claiming 1000", SwfTimeline().DefineSound(1, kPcm8, 1000, {1, 2, 3}),
            OutputFormat::Wav, 3},
        {"PCM holding more than it claims", SwfTimeline().DefineSound(1, kPcm8, 2, Pattern(100, 1)),
            OutputFormat::Wav, 100},
        {"MP3 copied: no frame at all",
            SwfTimeline().DefineSound(1, kMp3Mono22k, 4'000'000'000u, {0, 0, 1, 2, 3}),
            OutputFormat::Mp3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        const ConversionResult result =
            run.Run(test::BuildSwf(SwfTimeline(c.tags).End()), c.target);
        ASSERT_TRUE(result.converted());
        ASSERT_EQ(result.outputs.size(), 1u);
        const ExtractedSound& record = result.outputs[0];
        if (record.format == OutputFormat::Wav) {
            EXPECT_EQ(record.sampleCount, c.count);
            const std::optional<test::WavContents> wav = test::ReadWav(record.path);
            ASSERT_TRUE(wav);
            EXPECT_EQ(wav->data.size() / wav->format.blockAlign, c.count);
        } else {
            const test::Mp3Walk walk = test::WalkMp3Frames(Contents(record));
            const std::size_t perFrame = record.sampleRate >= 32000 ? 1152 : 576;
            EXPECT_EQ(record.sampleCount, walk.frames.size() * perFrame);
        }
    }
}

// ADPCM that claims billions of samples decodes only what its tag holds,
// and none of the next tag's bytes.
TEST(MovieConversionTest, AdpcmClaimsDecodeOnlyWhatTheTagHolds)
{
    // 80 bits of 4-bit codes: the code size and the header frame take 24,
    // leaving 14 codes.
    const Bytes fourBit = {0x80, 0x12, 0x34, 0x00, 0x77, 0x77, 0x77, 0x77, 0x77, 0x77};
    struct Case {
        const char* name;
        SwfTimeline tags;
        Bytes adpcm;
        bool stereo = false;
        std::size_t frames = 0; // decoded
    };
    const Case cases[] = {
        {"mono, 4-bit codes",
            SwfTimeline().DefineSound(1, {1, 1, true, false}, 4'000'000'000u, fourBit), fourBit,
            false, 15},
        // 3-bit codes: the 44-bit header frame and five 6-bit frames.
        {"stereo, 3-bit codes",
            SwfTimeline().DefineSound(1, {1, 3, true, true}, 4'000'000'000u, Bytes(10, 0x5A)),
            Bytes(10, 0x5A), true, 6},
        // 24 bits: the code size alone; no header frame fits.
        {"a stream block",
            SwfTimeline()
                .SoundStreamHead({1, 3, true, true}, 0xFFFF)
                .SoundStreamBlock(Bytes(3, 0x5A)),
            Bytes(3, 0x5A), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        const ConversionResult result = run.Run(
            test::BuildSwf(SwfTimeline(c.tags).Tag(1, Bytes(1000, 0x77)).End()), OutputFormat::Wav);
        ASSERT_TRUE(result.converted());
        ASSERT_EQ(result.outputs.size(), 1u);
        const Bytes data = Contents(result.outputs[0]);
        EXPECT_EQ(data.size(), c.frames * (c.stereo ? 4 : 2));
        EXPECT_EQ(data, DecodedAdpcm(c.adpcm, c.stereo, true, c.frames));
    }
}

TEST(MovieConversionTest, DeepSpritesArePassedOverWithoutRecursing)
{
    auto sound = [](std::uint8_t value) {
        return SwfTimeline().DefineSound(value, kPcm8, 1, {value}).bytes();
    };
    // 100,000 nested sprites, a sound at levels 10, 64 and 65; the main
    // timeline's stream goes on after them.
    SwfTimeline tags;
    tags.SoundStreamHead(kPcm8, 1).SoundStreamBlock({1});
    tags.Raw(test::NestedSprites(
        100000, sound(99), {{10, sound(10)}, {64, sound(64)}, {65, sound(65)}}));
    tags.SoundStreamBlock({2}).End();
    const Bytes file = test::BuildSwf(tags);
    Conversion run;
    const ConversionResult result = run.Run(file, OutputFormat::Wav);
    ASSERT_TRUE(result.converted());
    std::vector<Bytes> contents;
    for (const ExtractedSound& output : result.outputs)
        contents.push_back(Contents(output));
    EXPECT_EQ(contents, (std::vector<Bytes>{{10}, {64}, {1, 2}}));
    // Only the walked levels report: 65 timelines, not 100,000.
    ASSERT_EQ(run.progress.stages.size(), 1u);
    EXPECT_LT(run.progress.stages[0].positions.size(), 400u);
    EXPECT_EQ(run.progress.stages[0].positions.back(), file.size());
}

std::string Sha256Of(const std::string& text)
{
    return test::Sha256Hex(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// One line per output: name, record and the SHA-256 of the file.
std::string DescribeOutputs(const std::vector<ExtractedSound>& outputs)
{
    std::string text;
    for (const ExtractedSound& sound : outputs) {
        text += files::FileName(sound.path) + " " + std::to_string(sound.channels) + "ch " +
            std::to_string(sound.bitsPerSample) + "bit " + std::to_string(sound.sampleRate) +
            "Hz " + std::to_string(sound.sampleCount) +
            (sound.format == OutputFormat::Mp3 ? " mp3" : " wav") +
            (sound.onDisk ? " " + test::Sha256Hex(test::ReadWholeFile(sound.path))
                          : " not on disk") +
            "\n";
    }
    return text;
}

// The outputs of every walk movie converted to WAV, pinned. Recorded when
// they were, record for record and byte for byte, the files the whole-movie
// walk that the streaming reader replaced wrote; since then only the sample
// counts of sounds that claim more than their data holds have changed, to
// what the files hold, and the Speex sounds, decoded now, have joined the
// outputs (taking their numbers). None of their MP3 data decodes, so the
// outputs hold only what this program itself writes.
TEST(MovieConversionTest, EveryWalkMovieConvertsAsPinned)
{
    struct Pin {
        const char* name;
        std::size_t outputs;
        const char* sha256; // of DescribeOutputs
    };
    const Pin pins[] = {
        {"event sounds", 10, "5d6f5f4858a40ede7ee1803e6b338b0615c26e5dada04a1ab4d900be2d926633"},
        {"event sounds, compressed", 10,
            "5d6f5f4858a40ede7ee1803e6b338b0615c26e5dada04a1ab4d900be2d926633"},
        {"streams", 6, "500708496ed28b8964bb55b3969a4b373ad5ef0f0537d150bf6fa6ef1684983f"},
        {"streams, compressed", 6,
            "500708496ed28b8964bb55b3969a4b373ad5ef0f0537d150bf6fa6ef1684983f"},
        {"sprites with their own streams", 7,
            "8bccde83384c1307d19d54f1306e1821635da457ffc21ea7c9c24e286d439b58"},
        {"sprites with their own streams, compressed", 7,
            "8bccde83384c1307d19d54f1306e1821635da457ffc21ea7c9c24e286d439b58"},
        {"sprites nested past the depth limit", 4,
            "6c9f2fdb7fd571a08ebb4625e935ae46837d38601b8185e48427db38a2c865b5"},
        {"sprites nested past the depth limit, compressed", 4,
            "6c9f2fdb7fd571a08ebb4625e935ae46837d38601b8185e48427db38a2c865b5"},
        {"tags after End", 1, "5f6f667737c8dcc812a9d72ce0f03f173b8e521c357d28ac42e929cccfccfdc1"},
        {"tags after End, compressed", 1,
            "5f6f667737c8dcc812a9d72ce0f03f173b8e521c357d28ac42e929cccfccfdc1"},
        {"no End tag", 10, "5d6f5f4858a40ede7ee1803e6b338b0615c26e5dada04a1ab4d900be2d926633"},
        {"no End tag, compressed", 10,
            "5d6f5f4858a40ede7ee1803e6b338b0615c26e5dada04a1ab4d900be2d926633"},
        {"a tag running past a sprite's end", 3,
            "ad3befd9bb61b1b7dfa43696cb826464b3744f0b3d1391af3faf991c59c378ff"},
        {"a tag running past a sprite's end, compressed", 3,
            "ad3befd9bb61b1b7dfa43696cb826464b3744f0b3d1391af3faf991c59c378ff"},
        {"tag headers running past a sprite's end", 3,
            "7d6bc627ea8cb46ccefd3e83c6291e6629a4ce564a1f93b7c30a2d7b502af509"},
        {"tag headers running past a sprite's end, compressed", 3,
            "7d6bc627ea8cb46ccefd3e83c6291e6629a4ce564a1f93b7c30a2d7b502af509"},
        {"a sprite shorter than its own fields", 1,
            "2970fdc47a88296e648dfddb71609442be2424d1c3753b12647a394b7a616c76"},
        {"a sprite shorter than its own fields, compressed", 1,
            "2970fdc47a88296e648dfddb71609442be2424d1c3753b12647a394b7a616c76"},
        {"DefineSounds shorter than their fields", 11,
            "9af6087dc47658e7f3eca98a1bf9dbe925f92657056c28df80684aded23552f0"},
        {"DefineSounds shorter than their fields, compressed", 11,
            "9af6087dc47658e7f3eca98a1bf9dbe925f92657056c28df80684aded23552f0"},
        {"stream heads with short bodies", 4,
            "861342956a26da3651e291b964ea411dd37804b856a800e32d202ce7e5ea0de1"},
        {"stream heads with short bodies, compressed", 4,
            "861342956a26da3651e291b964ea411dd37804b856a800e32d202ce7e5ea0de1"},
        {"long headers and unknown tags", 1,
            "5f6f667737c8dcc812a9d72ce0f03f173b8e521c357d28ac42e929cccfccfdc1"},
        {"long headers and unknown tags, compressed", 1,
            "5f6f667737c8dcc812a9d72ce0f03f173b8e521c357d28ac42e929cccfccfdc1"},
        {"cut inside a tag's body", 23,
            "1122c6fd98bd6416d4d1f413ac06dba96358b8795541217b786f71bf8d6335a9"},
        {"cut inside a tag's header", 23,
            "1122c6fd98bd6416d4d1f413ac06dba96358b8795541217b786f71bf8d6335a9"},
        {"cut after a tag's header", 23,
            "1122c6fd98bd6416d4d1f413ac06dba96358b8795541217b786f71bf8d6335a9"},
        {"cut at a tag's end", 24,
            "6fb817f9c7fcf7e3c2121c04c4c8d29b2d2cfdafbbeff84ab45da754cf8d7306"},
        {"cut one byte into a tag", 24,
            "6fb817f9c7fcf7e3c2121c04c4c8d29b2d2cfdafbbeff84ab45da754cf8d7306"},
        {"declared length inside a tag", 23,
            "1122c6fd98bd6416d4d1f413ac06dba96358b8795541217b786f71bf8d6335a9"},
        {"cut inside a sprite, in a tag", 1,
            "a4be8ceebe9e7a63c19c4a0f35aea8a363b01d3fdd9aac0bd432dca0a0cd6684"},
        {"cut inside a sprite, at a tag's start", 1,
            "a4be8ceebe9e7a63c19c4a0f35aea8a363b01d3fdd9aac0bd432dca0a0cd6684"},
        {"cut inside a sprite, before its End", 1,
            "a4be8ceebe9e7a63c19c4a0f35aea8a363b01d3fdd9aac0bd432dca0a0cd6684"},
        {"cut inside a sprite, in its End", 1,
            "a4be8ceebe9e7a63c19c4a0f35aea8a363b01d3fdd9aac0bd432dca0a0cd6684"},
        {"cut inside a sprite, by the declared length", 1,
            "a4be8ceebe9e7a63c19c4a0f35aea8a363b01d3fdd9aac0bd432dca0a0cd6684"},
        {"cut inside a sprite, by the declared length, compressed", 1,
            "a4be8ceebe9e7a63c19c4a0f35aea8a363b01d3fdd9aac0bd432dca0a0cd6684"},
        {"cut inside a nested sprite, in a tag", 1,
            "a4be8ceebe9e7a63c19c4a0f35aea8a363b01d3fdd9aac0bd432dca0a0cd6684"},
        {"cut inside a nested sprite, at a tag's start", 1,
            "a4be8ceebe9e7a63c19c4a0f35aea8a363b01d3fdd9aac0bd432dca0a0cd6684"},
        {"cut inside a nested sprite, before its End", 1,
            "a4be8ceebe9e7a63c19c4a0f35aea8a363b01d3fdd9aac0bd432dca0a0cd6684"},
        {"cut inside a nested sprite, in its End", 1,
            "a4be8ceebe9e7a63c19c4a0f35aea8a363b01d3fdd9aac0bd432dca0a0cd6684"},
        {"cut inside a nested sprite, by the declared length", 1,
            "a4be8ceebe9e7a63c19c4a0f35aea8a363b01d3fdd9aac0bd432dca0a0cd6684"},
        {"cut inside a nested sprite, by the declared length, compressed", 1,
            "a4be8ceebe9e7a63c19c4a0f35aea8a363b01d3fdd9aac0bd432dca0a0cd6684"},
        {"a cut sprite whose End comes before the cut", 1,
            "5f6f667737c8dcc812a9d72ce0f03f173b8e521c357d28ac42e929cccfccfdc1"},
        {"compressed stream cut at 3/10", 1,
            "afaca0ad5f8c012086d0e4784c7a29118841383509ba3b7bcf720de31c92b3cb"},
        {"compressed stream damaged at 3/10", 1,
            "afaca0ad5f8c012086d0e4784c7a29118841383509ba3b7bcf720de31c92b3cb"},
        {"compressed stream cut at 5/10", 5,
            "8cfe68ae0c2ce9e3a5a6b945f742c3f1f919d3bf481d364cbc2ec87ccd1828d3"},
        {"compressed stream damaged at 5/10", 7,
            "8e9c11937274a2e1e11f850de3f2d8f593aa54b084a057904033f3bbd5c24a14"},
        {"compressed stream cut at 9/10", 13,
            "b006588c9f90942b09317dc5d393917c6ef67f27083340687277f08d5cb5a34f"},
        {"compressed stream damaged at 9/10", 13,
            "cf2f43bef905df4938603053a7ea4421113d04ce16e9643fb3a9878a4cdc68fa"},
        {"compressed stream with a wrong check value", 23,
            "1122c6fd98bd6416d4d1f413ac06dba96358b8795541217b786f71bf8d6335a9"},
    };
    const std::vector<test::SwfWalkMovie> movies = test::SwfWalkMovies();
    ASSERT_EQ(movies.size(), std::size(pins));
    for (std::size_t i = 0; i < movies.size(); ++i) {
        const Pin& pin = pins[i];
        SCOPED_TRACE(pin.name);
        ASSERT_EQ(movies[i].name, pin.name);
        Conversion run;
        const ConversionResult result = run.Run(movies[i].file, OutputFormat::Wav);
        ASSERT_TRUE(result.converted());
        const std::string outputs = DescribeOutputs(result.outputs);
        EXPECT_EQ(result.outputs.size(), pin.outputs) << outputs;
        EXPECT_EQ(Sha256Of(outputs), pin.sha256) << outputs;
    }
}

// A movie stored as LZMA converts to the same outputs, byte for byte, as
// the same movie stored plain, to MP3 and to WAV: every walk movie that is
// stored plain (cut ones among them: the same body, cut the same way, in an
// LZMA stream that is whole), and one whose sounds decode, with an event
// sound, a stream and a sprite of its own. The warnings are the same, their
// offsets counted in the uncompressed movie. LZMA data without an end
// marker has only the declared length to end it: where that says more than
// the data holds, the decoder can make a few bytes more out of the data's
// last ones, so the cut movies are stored with the marker.
TEST(MovieConversionTest, LzmaMoviesConvertAsTheirPlainSelves)
{
    const Bytes frames = Mp3Frames(4410);
    ASSERT_FALSE(frames.empty());
    SwfTimeline sprite;
    sprite.SoundStreamHead(kAdpcmMono22k, 1024)
        .SoundStreamBlock(AdpcmOf(1024, false))
        .SoundStreamBlock(AdpcmOf(1024, false))
        .End();
    SwfTimeline tags;
    tags.DefineSound(1, kMp3Mono22k, 4410, WithSeekField(frames))
        .SoundStreamHead(kPcmMono22k, 500)
        .SoundStreamBlock(Pcm16(500, 1, 22050))
        .ShowFrame()
        .Sprite(2, sprite)
        .SoundStreamBlock(Pcm16(500, 1, 22050))
        .End();
    std::vector<test::SwfWalkMovie> movies = {{"sounds that decode", test::BuildSwf(tags)}};
    for (test::SwfWalkMovie& movie : test::SwfWalkMovies()) {
        if (movie.file[0] == 'F')
            movies.push_back(std::move(movie));
    }
    const std::string uncompressed = " of the uncompressed movie";
    for (const test::SwfWalkMovie& movie : movies) {
        const bool cut = test::U32At(movie.file, 4) > movie.file.size();
        for (const bool endMarker : {true, false}) {
            if (cut && !endMarker)
                continue;
            const Bytes lzma = test::ZwsFromPlain(movie.file, {.endMarker = endMarker});
            for (const OutputFormat target : {OutputFormat::Mp3, OutputFormat::Wav}) {
                SCOPED_TRACE(movie.name + (endMarker ? "" : ", no end marker") +
                    (target == OutputFormat::Mp3 ? ", to MP3" : ", to WAV"));
                Conversion plainRun;
                const ConversionResult plain = plainRun.Run(movie.file, target);
                Conversion lzmaRun;
                const ConversionResult fromLzma = lzmaRun.Run(lzma, target);
                ASSERT_EQ(fromLzma.status, plain.status);
                EXPECT_EQ(DescribeOutputs(fromLzma.outputs), DescribeOutputs(plain.outputs));
                std::vector<std::string> warnings = fromLzma.warnings;
                for (std::string& warning : warnings) {
                    const std::size_t at = warning.find(uncompressed);
                    if (at != std::string::npos)
                        warning.erase(at, uncompressed.size());
                }
                EXPECT_EQ(warnings, plain.warnings);
                // The walk's positions count the same bytes; only the total,
                // reported last, is what each file could hold at most.
                std::vector<std::uint64_t> positions = lzmaRun.progress.stages.at(0).positions;
                std::vector<std::uint64_t> plainPositions =
                    plainRun.progress.stages.at(0).positions;
                positions.pop_back();
                plainPositions.pop_back();
                EXPECT_EQ(positions, plainPositions);
            }
        }
    }
}

} // namespace
} // namespace wavelory

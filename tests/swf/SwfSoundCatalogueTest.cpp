/*
 * Tests how SwfMovie turns the sound tags of a built SWF into ExtractedSound records and files
 * written next to the movie. Each test builds a timeline with SwfTimeline, writes it as intro.swf
 * in a temporary folder, walks the tags, and compares the records, names and file bytes. Event
 * sounds are written as their tag is met. A stream takes its number at its head, but its record
 * comes only when it ends: at the next head, at the end of its sprite, or at FinishStream.
 * Expected WAV data is either copied input bytes or the program's own ADPCM decoder output.
 */
#include "core/codecs/AdpcmDecoder.h"
#include "core/common/BitReader.h"
#include "core/common/FileSystem.h"
#include "core/swf/SwfMovie.h"
#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/NellymoserBlocks.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/SwfExtraction.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::SoundFormat;
using test::SwfTimeline;
using test::TempFolder;

// SWF sound format codes, given as the first SoundFormat field; the tables also use 0, 3, 4, 5, 6
// and 11 directly.
constexpr std::uint8_t kMp3 = 2;
constexpr std::uint8_t kAdpcm = 1;

// Bytes seed, seed+7, seed+14, … wrapping at 256, so seed 3 gives 3, 10, 17. Different seeds give
// different blocks, so the order of concatenated blocks can be checked.
Bytes Pattern(std::size_t size, std::uint8_t seed)
{
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<std::uint8_t>(seed + i * 7);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Encodes 440 and 660 Hz sines at 22050 Hz; codeBits is passed to the encoder as the ADPCM code
// width, and 3 and 5 are used below.
Bytes AdpcmOf(std::size_t frames, bool stereo, unsigned codeBits = 4)
{
    return test::EncodeAdpcm(
        test::Sines(frames, stereo ? 2 : 1, 22050, {440, 660}), stereo, codeBits);
}

// What the program's own decoder makes of an ADPCM stream: `frames` frames.
Bytes DecodedAdpcm(const Bytes& data, bool stereo, bool sixteenBit, std::size_t frames)
{
    // The buffer is sized for all frames, e.g. 1000 stereo 16-bit frames need 1000 × 2 × 2 = 4000
    // bytes, then shrunk to the count DecodeAdpcm returns.
    Bytes out(frames * (stereo ? 2 : 1) * (sixteenBit ? 2 : 1));
    BitReader reader(data.data(), data.size());
    out.resize(DecodeAdpcm(reader, stereo, sixteenBit, frames, out.data()));
    return out;
}

// The bytes after the 44-byte header of a WAV file this program wrote.
Bytes WavData(const std::string& path)
{
    const Bytes file = test::ReadWholeFile(path);
    // A file shorter than the header gives empty data rather than iterators past the end.
    return file.size() < kWavHeaderSize ? Bytes()
                                        : Bytes(file.begin() + kWavHeaderSize, file.end());
}

// Holds one folder, movie and progress recorder for the tests that use Extract or Walk; table
// tests make a fresh folder and movie per case so numbering starts again at 001.
class SwfSoundCatalogueTest : public ::testing::Test {
protected:
    SwfSoundCatalogueTest()
    {
        // Fallbacks stay inside the test's folder, away from the user's own.
        movie_.SetOutputPlaces({[this] { return folder_ / "documents"; },
            [this] {
                return folder_ / "program";
            }});
    }

    // The source is always named intro.swf, so outputs are named intro_001, intro_002 and so on.
    std::vector<ExtractedSound> Extract(const SwfTimeline& tags)
    {
        return test::ExtractSwfSounds(
            movie_, folder_.WriteFile("intro.swf", test::BuildSwf(tags)), progress_);
    }

    // Meant for a movie loaded beforehand. FinishStream must follow the walk, or a stream still
    // open at the end of the movie gives no record.
    std::vector<ExtractedSound> Walk()
    {
        movie_.RestartNumbering();
        movie_.WalkTags(false, movie_.movieLength(), progress_);
        movie_.FinishStream();
        return movie_.sounds();
    }

    std::string Out(const std::string& name) const { return folder_ / name; }

    TempFolder folder_;
    SwfMovie movie_;
    test::RecordingProgress progress_;
};

// onDisk defaults to true; only the last test expects a record whose file could not be written.
ExtractedSound Record(std::uint16_t channels, std::uint16_t bits, std::uint32_t rate,
    std::uint32_t count, OutputFormat format, const std::string& path, bool onDisk = true)
{
    return {channels, bits, rate, count, format, path, onDisk};
}

TEST_F(SwfSoundCatalogueTest, EventSoundOfEveryFormat)
{
    const Bytes pcm = Pattern(400, 3);
    const Bytes mp3Frames = Pattern(300, 9);
    const Bytes adpcm = AdpcmOf(1000, true);
    const Bytes nelly = test::AudibleNellymoserBlocks(64 * 5, 1);
    struct Case {
        const char* name;
        SoundFormat format;
        std::uint32_t count;
        Bytes data; // after the sample count
        ExtractedSound record; // path relative to the folder; none when empty
        Bytes fileData; // the whole MP3 file, or the WAV data chunk
    };
    // SoundFormat reads {format, rate code, 16-bit, stereo}: rate codes 0 to 3 map to 5512, 11025,
    // 22050 and 44100 Hz, so {0, 1, false, true} gives stereo 8-bit 11025 Hz. Nellymoser is always
    // mono 16-bit: format 4 is 16000 Hz, 5 is 8000 Hz, and 6 takes the rate code. The two bytes
    // before the MP3 frames are left out of the written file.
    const std::vector<Case> cases = {
        {"uncompressed, native order", {0, 1, false, true}, 200, pcm,
            Record(2, 8, 11025, 200, OutputFormat::Wav, "intro_001.wav"), pcm},
        {"ADPCM stereo 16-bit", {kAdpcm, 2, true, true}, 1000, adpcm,
            Record(2, 16, 22050, 1000, OutputFormat::Wav, "intro_001.wav"),
            DecodedAdpcm(adpcm, true, true, 1000)},
        {"MP3", {kMp3, 3, true, true}, 1152, Concat({{0x10, 0x00}, mp3Frames}),
            Record(2, 16, 44100, 1152, OutputFormat::Mp3, "intro_001.mp3"), mp3Frames},
        {"uncompressed, little-endian", {3, 0, true, false}, 200, pcm,
            Record(1, 16, 5512, 200, OutputFormat::Wav, "intro_001.wav"), pcm},
        {"Nellymoser 16 kHz, flags ignored", {4, 0, false, true}, 1280, nelly,
            Record(1, 16, 16000, 1280, OutputFormat::Wav, "intro_001.wav"), {}},
        {"Nellymoser 8 kHz", {5, 3, true, false}, 1280, nelly,
            Record(1, 16, 8000, 1280, OutputFormat::Wav, "intro_001.wav"), {}},
        {"Nellymoser at the rate field", {6, 2, true, false}, 1280, nelly,
            Record(1, 16, 22050, 1280, OutputFormat::Wav, "intro_001.wav"), {}},
        {"unsupported format 11", {11, 3, true, true}, 100, pcm, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder and movie per case, so every case expects intro_001.
        TempFolder folder;
        SwfMovie movie;
        const std::string source = folder.WriteFile("intro.swf",
            test::BuildSwf(SwfTimeline().DefineSound(1, c.format, c.count, c.data).End()));
        const auto sounds = test::ExtractSwfSounds(movie, source);
        // An empty expected path marks the unsupported format: no record, and nothing written
        // beside the source.
        if (c.record.path.empty()) {
            EXPECT_TRUE(sounds.empty());
            EXPECT_EQ(folder.List(), std::vector<std::string>{"intro.swf"});
            continue;
        }
        ExtractedSound expected = c.record;
        // Records carry paths inside the folder they were written to, so the relative name is
        // joined here.
        expected.path = folder / c.record.path;
        ASSERT_EQ(sounds, std::vector<ExtractedSound>{expected});
        if (expected.format == OutputFormat::Mp3) {
            EXPECT_EQ(test::ReadWholeFile(expected.path), c.fileData);
            continue;
        }
        const std::optional<test::WavContents> wav = test::ReadWav(expected.path);
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->format,
            MakeWavFormat(expected.channels == 2, expected.bitsPerSample, expected.sampleRate));
        // Nellymoser output is checked only by size: 5 blocks of 64 bytes give 5 × 256 samples × 2
        // bytes = 2560 bytes.
        if (c.format.format >= 4) {
            EXPECT_EQ(WavData(expected.path).size(), 5u * 256 * 2); // 256 samples per block
        } else {
            EXPECT_EQ(WavData(expected.path), c.fileData);
        }
    }
}

TEST_F(SwfSoundCatalogueTest, EventSoundsAreNumberedInTagOrderSkippingTakenNames)
{
    // The format-11 event sound in the middle takes no number: with nothing taken, the WAV after
    // it is intro_002, not intro_003.
    const SwfTimeline tags = SwfTimeline()
                                 .DefineSound(1, {kMp3, 3, true, true}, 10, {0, 0, 1, 2, 3})
                                 .DefineSound(2, {11, 3, true, true}, 10, {1, 2})
                                 .DefineSound(3, {0, 3, true, true}, 1, {1, 2, 3, 4})
                                 .End();
    enum class Kind { File, Folder, DanglingLink };
    struct Taken {
        std::string name;
        Kind kind;
    };
    struct Case {
        std::vector<Taken> taken;
        std::vector<std::string> names;
    };
    // One counter serves every extension, and a name is taken only if that exact name exists. In
    // the third case, the MP3 takes 001 because only .wav names exist. The WAV then tries 002 and
    // 003, finds both taken, and lands on 004.
    for (const Case& c : std::vector<Case>{
             {{}, {"intro_001.mp3", "intro_002.wav"}},
             {{{"intro_001.mp3", Kind::File}}, {"intro_002.mp3", "intro_003.wav"}},
             // Any kind of entry holds its name; another extension does not.
             {{{"intro_001.wav", Kind::File}, {"intro_002.wav", Kind::Folder},
                  {"intro_003.wav", Kind::DanglingLink}},
                 {"intro_001.mp3", "intro_004.wav"}},
         }) {
        TempFolder folder;
        SwfMovie movie;
        for (const Taken& taken : c.taken) {
            const std::string path = folder / taken.name;
            // A dangling symlink is made with ::symlink to a target that does not exist; it still
            // blocks its name.
            if (taken.kind == Kind::File)
                folder.WriteFile(taken.name, {42});
            else if (taken.kind == Kind::Folder)
                ASSERT_TRUE(files::CreateFolder(path));
            else
                ASSERT_EQ(::symlink("nowhere", path.c_str()), 0);
        }
        std::vector<std::string> names;
        for (const ExtractedSound& sound :
            test::ExtractSwfSounds(movie, folder.WriteFile("intro.swf", test::BuildSwf(tags))))
            names.push_back(files::FileName(sound.path));
        EXPECT_EQ(names, c.names);
        // Files that held a name must keep their one byte, so extraction never overwrites them.
        for (const Taken& taken : c.taken) {
            if (taken.kind == Kind::File) {
                EXPECT_EQ(test::ReadWholeFile(folder / taken.name), Bytes{42}) << taken.name;
            }
        }
    }
}

TEST_F(SwfSoundCatalogueTest, Mp3StreamIsTheBlocksWithoutTheirHeaders)
{
    const Bytes a = Pattern(100, 1), b = Pattern(37, 2), c = Pattern(250, 3);
    // Blocks carry their own sample counts (576, 0, 1152). The middle one has zero samples but
    // still adds its bytes.
    const auto sounds = Extract(SwfTimeline()
                                    .SoundStreamHead({kMp3, 2, true, false}, 576, false, -1)
                                    .Mp3StreamBlock(576, 0, a)
                                    .ShowFrame()
                                    .Mp3StreamBlock(0, 12, b)
                                    .Mp3StreamBlock(1152, 0, c)
                                    .End());
    // The count is the sum of the block counts, 576 + 0 + 1152 = 1728. The 22050 Hz mono format
    // comes from the head's {2, false} fields.
    ASSERT_EQ(sounds,
        std::vector<ExtractedSound>{
            Record(1, 16, 22050, 1728, OutputFormat::Mp3, Out("intro_001.mp3"))});
    EXPECT_EQ(test::ReadWholeFile(sounds[0].path), Concat({a, b, c}));
}

TEST_F(SwfSoundCatalogueTest, StreamsOfEveryWrittenFormat)
{
    const Bytes adpcm1 = AdpcmOf(500, false, 3), adpcm2 = AdpcmOf(500, false, 5);
    const Bytes pcm1 = Pattern(1000, 1), pcm2 = Pattern(1000, 2);
    const Bytes nelly = test::AudibleNellymoserBlocks(64 * 3, 7);
    struct Case {
        const char* name;
        SoundFormat format;
        std::vector<Bytes> blocks;
        ExtractedSound record;
        std::size_t dataSize;
        Bytes data; // checked when not empty
    };
    // In every case the head declares 500 samples per block, and each count of 1000 is two blocks
    // × 500, not derived from the data. The uncompressed case writes 2000 bytes, which is only 500
    // stereo 16-bit frames. Each ADPCM block is decoded from a fresh state, 500 mono 16-bit frames
    // each, giving 2 × 1000 bytes.
    const std::vector<Case> cases = {
        {"ADPCM, each block decoded on its own", {kAdpcm, 1, true, false}, {adpcm1, adpcm2},
            Record(1, 16, 11025, 1000, OutputFormat::Wav, "intro_001.wav"), 2000,
            Concat(
                {DecodedAdpcm(adpcm1, false, true, 500), DecodedAdpcm(adpcm2, false, true, 500)})},
        {"uncompressed blocks copied whole", {0, 3, true, true}, {pcm1, pcm2},
            Record(2, 16, 44100, 1000, OutputFormat::Wav, "intro_001.wav"), 2000,
            Concat({pcm1, pcm2})},
        // Blocks split anywhere still decode as one stream.
        {"Nellymoser, stereo 8-bit flags ignored", {6, 1, false, true},
            {Bytes(nelly.begin(), nelly.begin() + 100), Bytes(nelly.begin() + 100, nelly.end())},
            Record(1, 16, 11025, 1000, OutputFormat::Wav, "intro_001.wav"), 3 * 256 * 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        SwfMovie movie;
        SwfTimeline tags;
        // Each block is followed by ShowFrame, so every block sits in its own frame.
        tags.SoundStreamHead(c.format, 500, true);
        for (const Bytes& block : c.blocks)
            tags.SoundStreamBlock(block).ShowFrame();
        ASSERT_TRUE(movie.Load(
            folder.WriteFile("intro.swf", test::BuildSwf(tags.End())), SwfMovie::LoadMode::Full));
        movie.RestartNumbering();
        movie.WalkTags(false, movie.movieLength(), progress_);
        // The stream is still open after the walk; its record exists only once FinishStream runs
        // below.
        EXPECT_TRUE(movie.StreamOpen());
        movie.FinishStream();
        ExtractedSound expected = c.record;
        expected.path = folder / c.record.path;
        ASSERT_EQ(movie.sounds(), std::vector<ExtractedSound>{expected});
        const std::optional<test::WavContents> wav = test::ReadWav(expected.path);
        ASSERT_TRUE(wav);
        EXPECT_EQ(wav->format,
            MakeWavFormat(expected.channels == 2, expected.bitsPerSample, expected.sampleRate));
        EXPECT_EQ(WavData(expected.path).size(), c.dataSize);
        if (!c.data.empty()) {
            EXPECT_EQ(WavData(expected.path), c.data);
        }
    }
}

// Sound tags of one timeline, for the stream and sprite cases.
SwfTimeline& Mp3Stream(SwfTimeline& tags, std::uint8_t seed, int blocks)
{
    tags.SoundStreamHead({kMp3, 3, true, true}, 1152);
    for (int i = 0; i < blocks; ++i)
        tags.Mp3StreamBlock(1152, 0, Pattern(20, static_cast<std::uint8_t>(seed + i))).ShowFrame();
    return tags;
}

// The expected MP3 file for blocks first to first + count − 1 of a stream built by Mp3Stream with
// the same seed.
Bytes Mp3StreamData(std::uint8_t seed, int first, int count)
{
    Bytes out;
    for (int i = first; i < first + count; ++i) {
        const Bytes block = Pattern(20, static_cast<std::uint8_t>(seed + i));
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

TEST_F(SwfSoundCatalogueTest, SpriteSuspendsTheOuterStream)
{
    SwfTimeline inner;
    Mp3Stream(inner, 100, 2).End();
    SwfTimeline tags;
    Mp3Stream(tags, 0, 2).Sprite(7, inner);
    // Blocks 2 and 3 continue seeds 0 + i, so the outer file reads as seeds 0 to 3. Counts are 2 ×
    // 1152 = 2304 for the sprite's stream and 4 × 1152 = 4608 for the outer one.
    for (int i = 2; i < 4; ++i)
        tags.Mp3StreamBlock(1152, 0, Pattern(20, static_cast<std::uint8_t>(i))).ShowFrame();
    const auto sounds = Extract(tags.End());

    // B (the sprite's) ends with the sprite; A with the movie, after it.
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0], Record(2, 16, 44100, 2304, OutputFormat::Mp3, Out("intro_002.mp3")));
    EXPECT_EQ(sounds[1], Record(2, 16, 44100, 4608, OutputFormat::Mp3, Out("intro_001.mp3")));
    EXPECT_EQ(test::ReadWholeFile(sounds[0].path), Mp3StreamData(100, 0, 2));
    EXPECT_EQ(test::ReadWholeFile(sounds[1].path), Mp3StreamData(0, 0, 4));
}

TEST_F(SwfSoundCatalogueTest, StreamsInNestedSprites)
{
    SwfTimeline innermost;
    Mp3Stream(innermost, 50, 1).End();
    SwfTimeline inner;
    // The block after the nested sprite, seed 20 + 1, continues this sprite's stream, so its file
    // has two blocks. The innermost stream ends first and takes number 002.
    Mp3Stream(inner, 20, 1).Sprite(3, innermost).Mp3StreamBlock(1152, 0, Pattern(20, 21)).End();
    const auto sounds = Extract(SwfTimeline().Sprite(2, inner).End());
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds[0].path, Out("intro_002.mp3"));
    EXPECT_EQ(test::ReadWholeFile(sounds[0].path), Mp3StreamData(50, 0, 1));
    EXPECT_EQ(sounds[1].path, Out("intro_001.mp3"));
    EXPECT_EQ(test::ReadWholeFile(sounds[1].path), Mp3StreamData(20, 0, 2));
}

TEST_F(SwfSoundCatalogueTest, StreamRecordsComeWhenTheStreamEnds)
{
    const SoundFormat mp3 = {kMp3, 3, true, true};
    SwfTimeline endedSprite;
    // Sound 10 follows the End tag inside the sprite and is never read, so the case below expects
    // sounds 9 and 11 only.
    endedSprite.DefineSound(9, {0, 0, false, false}, 2, {1, 2})
        .End()
        .DefineSound(10, {0, 0, false, false}, 2, {3, 4});
    struct Case {
        const char* name;
        SwfTimeline tags;
        std::vector<std::string> names; // of the records, in order
        std::vector<std::string> files; // in the folder besides intro.swf
    };
    // Names list records in the order they arrive, while files are compared against a sorted
    // folder listing. That is why the first case lists the same two names in different orders.
    const std::vector<Case> cases = {
        {"a head before an event sound numbers first, ends last",
            SwfTimeline()
                .SoundStreamHead(mp3, 1152)
                .DefineSound(1, {0, 0, false, false}, 2, {1, 2})
                .Mp3StreamBlock(1152, 0, {9})
                .End(),
            {"intro_002.wav", "intro_001.mp3"}, {"intro_001.mp3", "intro_002.wav"}},
        {"a second head ends the first stream",
            SwfTimeline()
                .SoundStreamHead(mp3, 1152)
                .Mp3StreamBlock(1152, 0, {1})
                .SoundStreamHead({0, 0, false, false}, 2, true)
                .SoundStreamBlock({5, 6})
                .End(),
            {"intro_001.mp3", "intro_002.wav"}, {"intro_001.mp3", "intro_002.wav"}},
        {"a head without blocks leaves nothing",
            SwfTimeline().SoundStreamHead(mp3, 1152).ShowFrame().End(), {}, {}},
        {"MP3 blocks of no samples leave nothing",
            SwfTimeline()
                .SoundStreamHead(mp3, 1152)
                .Mp3StreamBlock(0, 0, {1, 2, 3})
                .Mp3StreamBlock(0, 0, {4})
                .End(),
            {}, {}},
        {"a format-11 head uses up a number",
            SwfTimeline()
                .SoundStreamHead({11, 3, true, true}, 100)
                .SoundStreamBlock({1, 2, 3})
                .DefineSound(1, {0, 0, false, false}, 2, {1, 2})
                .End(),
            {"intro_002.wav"}, {"intro_002.wav"}},
        {"a block before any head changes nothing",
            SwfTimeline().SoundStreamBlock({1, 2, 3, 4}).End(), {}, {}},
        {"End inside a sprite ends only the sprite",
            SwfTimeline()
                .Sprite(5, endedSprite)
                .DefineSound(11, {0, 0, false, false}, 2, {5, 6})
                .End(),
            {"intro_001.wav", "intro_002.wav"}, {"intro_001.wav", "intro_002.wav"}},
        {"End ends the main timeline",
            SwfTimeline().End().DefineSound(11, {0, 0, false, false}, 2, {5, 6}), {}, {}},
        {"a tag past the end of a sprite stops only the sprite",
            SwfTimeline()
                .Sprite(5, SwfTimeline().Raw({0x8F, 0x03, 9, 9})) // DefineSound of 15 bytes
                .DefineSound(11, {0, 0, false, false}, 2, {5, 6})
                .End(),
            {"intro_001.wav"}, {"intro_001.wav"}},
        {"a tag past the end of the movie stops the walk",
            SwfTimeline()
                .DefineSound(11, {0, 0, false, false}, 2, {5, 6})
                .Raw({0xBF, 0x03, 0xFF, 0xFF, 0xFF, 0xFF}),
            {"intro_001.wav"}, {"intro_001.wav"}},
        {"tag codes not in the table are passed over by their length",
            SwfTimeline()
                .Tag(46, Pattern(70, 1))
                .Tag(1000, Pattern(3, 1))
                .Tag(13, {0x3F, 0x03})
                .DefineSound(11, {0, 0, false, false}, 2, {5, 6})
                .End(),
            {"intro_001.wav"}, {"intro_001.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        SwfMovie movie;
        std::vector<std::string> names;
        for (const ExtractedSound& sound :
            test::ExtractSwfSounds(movie, folder.WriteFile("intro.swf", test::BuildSwf(c.tags)))) {
            names.push_back(files::FileName(sound.path));
            // Every case writes each of its files, so every record must be on disk.
            EXPECT_TRUE(sound.onDisk);
        }
        EXPECT_EQ(names, c.names);
        std::vector<std::string> expectedFiles = c.files;
        expectedFiles.push_back("intro.swf");
        // Sorted because the listing is compared whole; intro.swf is always there besides the
        // outputs.
        std::sort(expectedFiles.begin(), expectedFiles.end());
        EXPECT_EQ(folder.List(), expectedFiles);
    }
}

TEST_F(SwfSoundCatalogueTest, StreamWithoutAFileStillCountsItsSamples)
{
    // The output folder disappears after the load: every creation fails,
    // also for root.
    const std::string sub = folder_ / "gone";
    ASSERT_TRUE(files::CreateFolder(sub));
    const std::string source = files::JoinPath(sub, "intro.swf");
    {
        TempFolder scratch;
        ASSERT_TRUE(
            files::Copy(scratch.WriteFile("m.swf",
                            test::BuildSwf(SwfTimeline()
                                               .DefineSound(1, {0, 0, false, false}, 2, {1, 2})
                                               .SoundStreamHead({0, 1, false, false}, 4)
                                               .SoundStreamBlock({1, 2, 3, 4})
                                               .SoundStreamBlock({1, 2, 3, 4})
                                               .End())),
                source, false));
    }
    // Loading must come before the removal. ::rmdir then needs sub to be empty, so the source is
    // removed first.
    ASSERT_TRUE(movie_.Load(source, SwfMovie::LoadMode::Full));
    ASSERT_TRUE(files::Remove(source));
    ASSERT_EQ(::rmdir(sub.c_str()), 0);
    // The event sound is numbered 001, but its write fails and it leaves no record. The stream
    // keeps 002 and counts 2 blocks × 4 samples = 8. It is mono 8-bit at rate code 1 (11025 Hz)
    // and is marked not on disk, with a path in the vanished folder.
    const auto sounds = Walk();
    EXPECT_EQ(sounds,
        std::vector<ExtractedSound>{Record(
            1, 8, 11025, 8, OutputFormat::Wav, files::JoinPath(sub, "intro_002.wav"), false)});
}

} // namespace
} // namespace wavelory

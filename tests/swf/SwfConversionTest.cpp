/*
 * Drives SwfMovie::ConvertSwf end to end. Each case builds a movie with SwfTimeline and BuildSwf
 * and writes it as intro.swf into a fresh TempFolder through the Conversion fixture. It then
 * converts the movie to MP3 or WAV and checks three things together: the ExtractedSound records
 * from sounds(), the exact folder listing, and the captions and stages that RecordingProgress saw.
 * The cases pin down output numbering (from _001 upward, with a lone output dropping its number),
 * transcoding in either direction, the rates and sizes in records, a cancel at every report,
 * failed transcodes, unloadable sources and a second call on the same object.
 */
#include "core/common/FileSystem.h"
#include "core/swf/SwfMovie.h"
#include "tests/support/AdpcmEncoder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/Mp3Frames.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

namespace wavelory {
namespace {

using test::Bytes;
using test::RecordingProgress;
using test::SoundFormat;
using test::SwfTimeline;
using test::TempFolder;

constexpr SoundFormat kMp3Mono22k = {2, 2, true, false};
constexpr SoundFormat kPcmMono22k = {3, 2, true, false}; // little-endian
constexpr SoundFormat kAdpcmMono22k = {1, 2, true, false};
// The conversion writes no file for format 11, yet its stream still takes a number, as the
// fileless cases below rely on.
constexpr SoundFormat kUnsupported = {11, 3, true, true};

// Takes an initializer list, so inline pieces such as the two-byte seek field can be joined
// without naming a vector. Parts are appended in order.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Little-endian 16-bit samples of a tone.
Bytes Pcm16(std::size_t frames, int channels, int rate)
{
    Bytes out;
    // Each signed sample is cast to 16 unsigned bits, so its two's-complement pattern is stored
    // unchanged.
    for (const std::int16_t sample : test::Sines(frames, channels, rate, {440, 660}))
        test::AppendU16(out, static_cast<std::uint16_t>(sample));
    return out;
}

// Real mono MP3 frames of a tone at 22050 Hz, as LAME writes them.
Bytes Mp3Frames(std::size_t frames)
{
    // WriteMp3 works on a path, so the frames go through a scratch folder. The bytes are read back
    // before that folder is deleted on return. A failed encode returns empty bytes, which every
    // caller asserts against.
    TempFolder scratch;
    const std::string path = scratch / "tone.mp3";
    if (!test::WriteMp3(path, test::Sines(frames, 1, 22050, {440}), 1, 22050, 32))
        return {};
    return test::ReadWholeFile(path);
}

// A DefineSound body's data for MP3: the seek field, then the frames.
Bytes WithSeekField(const Bytes& frames)
{
    // The two zero bytes come first, so the frames stored in the movie are exactly what Mp3Frames
    // returned. A kept MP3 output can then be compared with them byte for byte.
    return Concat({{0, 0}, frames});
}

// Only file names are compared, because full paths depend on each run's temporary folder.
std::vector<std::string> FileNames(const std::vector<ExtractedSound>& sounds)
{
    std::vector<std::string> names;
    for (const ExtractedSound& sound : sounds)
        names.push_back(files::FileName(sound.path));
    return names;
}

std::vector<std::string> StageCaptions(const RecordingProgress& progress)
{
    std::vector<std::string> captions;
    for (const RecordingProgress::Stage& stage : progress.stages)
        captions.push_back(stage.caption);
    return captions;
}

// Sums the reports of all stages; the cancel test uses this total to know how far to sweep.
std::size_t ReportCount(const RecordingProgress& progress)
{
    std::size_t count = 0;
    for (const RecordingProgress::Stage& stage : progress.stages)
        count += stage.positions.size();
    return count;
}

// Expected listings are sorted because TempFolder::List returns its names sorted.
std::vector<std::string> Sorted(std::vector<std::string> names)
{
    std::sort(names.begin(), names.end());
    return names;
}

// One conversion of intro.swf in a folder of its own.
class Conversion {
public:
    // The lambdas capture this. TempFolder cannot be copied, so neither can Conversion, and the
    // captured pointer stays valid. folder is declared before movie, so it is built first and
    // removed last.
    Conversion()
    {
        // Fallbacks stay inside the test's folder, away from the user's own.
        movie.SetOutputPlaces({[this] { return folder / "documents"; },
            [this] {
                return folder / "program";
            }});
    }

    // Files of the user's own that are there before the conversion.
    void Existing(const std::vector<std::string>& names) const
    {
        // Each file is the single byte 42, which the checks read back to prove that the conversion
        // left it as it was.
        for (const std::string& name : names)
            folder.WriteFile(name, {42});
    }

    bool Run(const Bytes& swf, OutputFormat target)
    {
        // The source is always intro.swf, so every output name starts with intro.
        return movie.ConvertSwf(folder.WriteFile("intro.swf", swf), target, progress);
    }

    std::string Path(const std::string& name) const { return folder / name; }

    TempFolder folder;
    SwfMovie movie;
    RecordingProgress progress;
};

// A sound already in the target format is left as the walk wrote it; a
// single output then loses its "_001" unless that name is taken.
TEST(SwfConversionTest, SingleOutputTakesTheSourceNameWhenFree)
{
    // 11025 samples at 22050 Hz, which is half a second.
    const Bytes frames = Mp3Frames(11025);
    ASSERT_FALSE(frames.empty());
    const Bytes mp3 = test::BuildSwf(
        SwfTimeline().DefineSound(1, kMp3Mono22k, 11025, WithSeekField(frames)).End());
    // With an 8-bit mono format, the 3000 bytes are the 3000 samples passed to DefineSound.
    const Bytes pcm8 = Bytes(3000, 0x90);
    const Bytes wav8 =
        test::BuildSwf(SwfTimeline().DefineSound(1, {0, 2, false, false}, 3000, pcm8).End());
    // The format-11 head uses up _001 without writing a file.
    const Bytes afterFileless = test::BuildSwf(SwfTimeline()
                                                   .SoundStreamHead(kUnsupported, 100)
                                                   .SoundStreamBlock({1, 2, 3})
                                                   .DefineSound(1, {0, 2, false, false}, 3000, pcm8)
                                                   .End());
    struct Case {
        const char* name;
        Bytes swf;
        OutputFormat target = OutputFormat::Mp3;
        std::vector<std::string> existing; // the user's files, beforehand
        std::string output; // the only record's file name
        std::vector<std::string> folder; // everything in it afterwards
        Bytes data; // an MP3's whole file or a WAV's data; empty: not checked
    };
    // A kept MP3 takes the bare name. With intro.mp3 taken, it stays intro_001.mp3. With the
    // user's intro_001.mp3 in the way, the walk writes intro_002.mp3, which keeps its number
    // because only a _001 is dropped. After the fileless stream has used _001, the DefineSound's
    // WAV stays intro_002.wav, while its transcode to MP3 takes the lowest free name, which is the
    // bare one.
    const std::vector<Case> cases = {
        {"MP3 kept as MP3", mp3, OutputFormat::Mp3, {}, "intro.mp3", {"intro.mp3", "intro.swf"},
            frames},
        {"the short name is taken", mp3, OutputFormat::Mp3, {"intro.mp3"}, "intro_001.mp3",
            {"intro.mp3", "intro.swf", "intro_001.mp3"}, frames},
        {"the user's _001 is neither moved nor ours", mp3, OutputFormat::Mp3, {"intro_001.mp3"},
            "intro_002.mp3", {"intro.swf", "intro_001.mp3", "intro_002.mp3"}, frames},
        {"8-bit WAV kept as WAV", wav8, OutputFormat::Wav, {}, "intro.wav",
            {"intro.swf", "intro.wav"}, pcm8},
        {"a number used by a fileless stream stays", afterFileless, OutputFormat::Wav, {},
            "intro_002.wav", {"intro.swf", "intro_002.wav"}, pcm8},
        {"a transcode takes the lowest free number", afterFileless, OutputFormat::Mp3, {},
            "intro.mp3", {"intro.mp3", "intro.swf"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        run.Existing(c.existing);
        ASSERT_TRUE(run.Run(c.swf, c.target));
        // The fileless stream leaves no record, so every case has exactly one.
        ASSERT_EQ(run.movie.sounds().size(), 1u);
        const ExtractedSound& sound = run.movie.sounds()[0];
        EXPECT_EQ(sound.path, run.Path(c.output));
        EXPECT_EQ(sound.format, c.target);
        EXPECT_TRUE(sound.onDisk);
        EXPECT_EQ(run.folder.List(), c.folder);
        for (const std::string& name : c.existing) {
            EXPECT_EQ(test::ReadWholeFile(run.Path(name)), Bytes{42}) << name;
        }
        // A transcoded MP3 cannot be compared byte for byte, so its data is left unchecked.
        if (c.data.empty())
            continue;
        if (c.target == OutputFormat::Mp3) {
            EXPECT_EQ(test::ReadWholeFile(sound.path), c.data);
        } else {
            const std::optional<test::WavContents> wav = test::ReadWav(sound.path);
            ASSERT_TRUE(wav);
            // The kept WAV stays 8-bit at 22050 Hz, and its data is the movie's bytes.
            EXPECT_EQ(wav->format, MakeWavFormat(false, 8, 22050));
            EXPECT_EQ(wav->data, c.data);
        }
    }
}

// MP3 always decodes to 16 bits, whatever the size flag of the movie says.
TEST(SwfConversionTest, Mp3SoundBecomesA16BitWav)
{
    const Bytes frames = Mp3Frames(11025);
    ASSERT_FALSE(frames.empty());
    constexpr SoundFormat kFlaggedEightBit = {2, 2, false, false};
    Conversion run;
    ASSERT_TRUE(run.Run(
        test::BuildSwf(
            SwfTimeline().DefineSound(1, kFlaggedEightBit, 11025, WithSeekField(frames)).End()),
        OutputFormat::Wav));
    // The record says 16 bits although the movie's flag says 8, and it keeps the movie's 11025
    // samples.
    EXPECT_EQ(run.movie.sounds(),
        (std::vector<ExtractedSound>{
            {1, 16, 22050, 11025, OutputFormat::Wav, run.Path("intro.wav"), true}}));
    EXPECT_EQ(run.folder.List(), (std::vector<std::string>{"intro.swf", "intro.wav"}));
    const std::optional<test::WavContents> wav = test::ReadWav(run.Path("intro.wav"));
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->format, MakeWavFormat(false, 16, 22050));
    // Every decoded byte went into the file: the tone and the codec's delay.
    ASSERT_EQ(run.progress.stages.size(), 2u);
    // At least 11025 samples of 2 bytes each, which is 22050 bytes.
    EXPECT_GE(wav->data.size(), 11025u * 2);
    // Stage 0 is the walk and stage 1 is the transcode.
    EXPECT_EQ(wav->data.size(), run.progress.stages[1].total);
}

// An MP3 event sound and an ADPCM stream: the sound in the other format is
// transcoded under the next free number, the sound already in the target
// format is left alone, and neither loses its number.
TEST(SwfConversionTest, EverySoundEndsInTheTargetFormat)
{
    const Bytes frames = Mp3Frames(11025);
    ASSERT_FALSE(frames.empty());
    SwfTimeline tags;
    tags.DefineSound(1, kMp3Mono22k, 11025, WithSeekField(frames))
        .SoundStreamHead(kAdpcmMono22k, 2048);
    // Two blocks of 2048 samples, one per frame, give the stream the 4096 samples checked below.
    for (int block = 0; block < 2; ++block) {
        tags.SoundStreamBlock(test::EncodeAdpcm(test::Sines(2048, 1, 22050, {300}), false, 4))
            .ShowFrame();
    }
    tags.End();
    // The walk reports the uncompressed build's size as its total, even when the converted file is
    // compressed.
    const Bytes plain = test::BuildSwf(tags);

    struct Case {
        const char* name;
        OutputFormat target = OutputFormat::Mp3;
        bool compressed = false;
        std::vector<std::string> outputs;
        const char* stage; // the caption of every transcode
    };
    // To MP3, the event sound is kept as intro_001.mp3 and the stream, walked as a WAV, is
    // transcoded to intro_002.mp3. To WAV, the event sound is transcoded to intro_001.wav and the
    // stream is kept as intro_002.wav. No intermediate file stays in the folder.
    const Case cases[] = {
        {"to MP3", OutputFormat::Mp3, false, {"intro_001.mp3", "intro_002.mp3"},
            "Converting to MP3..."},
        {"to WAV, compressed movie", OutputFormat::Wav, true, {"intro_001.wav", "intro_002.wav"},
            "Converting to WAV..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        // The same tags are built plain or compressed, depending on the case.
        test::SwfFileOptions options;
        options.compressed = c.compressed;
        ASSERT_TRUE(run.Run(test::BuildSwf(tags, options), c.target));
        const std::vector<ExtractedSound>& sounds = run.movie.sounds();
        EXPECT_EQ(FileNames(sounds), c.outputs);
        std::vector<std::string> folder = c.outputs;
        folder.push_back("intro.swf");
        EXPECT_EQ(run.folder.List(), Sorted(folder));
        ASSERT_EQ(sounds.size(), 2u);
        for (const ExtractedSound& sound : sounds) {
            EXPECT_EQ(sound.format, c.target) << sound.path;
            EXPECT_TRUE(sound.onDisk) << sound.path;
        }
        // sounds[1] is the stream, because records follow the order of the tags.
        EXPECT_EQ(sounds[1].sampleCount, 4096u);
        EXPECT_EQ(sounds[1].sampleRate, 22050u);
        if (c.target == OutputFormat::Mp3) {
            EXPECT_EQ(test::ReadWholeFile(sounds[0].path), frames);
            // A transcoded MP3 is checked only for walking cleanly as frames.
            const test::Mp3Walk walk = test::WalkMp3Frames(test::ReadWholeFile(sounds[1].path));
            EXPECT_EQ(walk.error, "");
            EXPECT_FALSE(walk.frames.empty());
        } else {
            const std::optional<test::WavContents> wav = test::ReadWav(sounds[0].path);
            ASSERT_TRUE(wav);
            EXPECT_EQ(wav->format, MakeWavFormat(false, 16, 22050));
            // The WAV made from MP3 is 16-bit, and its record says so.
            EXPECT_EQ(sounds[0].bitsPerSample, 16);
        }

        // One caption before the load; the walk counts the inflated movie.
        EXPECT_EQ(run.progress.captions, std::vector<std::string>{"Loading SWF..."});
        EXPECT_EQ(
            StageCaptions(run.progress), (std::vector<std::string>{"Decoding SWF...", c.stage}));
        const RecordingProgress::Stage& walk = run.progress.stages[0];
        EXPECT_EQ(walk.total, plain.size());
        ASSERT_FALSE(walk.positions.empty());
        // The last report reaches the full size, so the walk covered the whole inflated movie.
        EXPECT_EQ(walk.positions.back(), plain.size());
    }
}

TEST(SwfConversionTest, MovieWithoutWrittenSoundsLeavesOnlyTheSource)
{
    struct Case {
        const char* name;
        SwfTimeline tags;
    };
    // A movie with no sound, a stream the conversion writes no file for, and a head with no blocks
    // all give no output.
    const std::vector<Case> cases = {
        {"no sound tags", SwfTimeline().ShowFrame().End()},
        {"only a format-11 stream",
            SwfTimeline().SoundStreamHead(kUnsupported, 100).SoundStreamBlock({1, 2, 3}).End()},
        {"a stream head without blocks", SwfTimeline().SoundStreamHead(kPcmMono22k, 100).End()},
    };
    for (const Case& c : cases) {
        for (const OutputFormat target : {OutputFormat::Mp3, OutputFormat::Wav}) {
            SCOPED_TRACE(testing::Message()
                << c.name << (target == OutputFormat::Mp3 ? " to MP3" : " to WAV"));
            Conversion run;
            // Writing nothing still counts as success.
            EXPECT_TRUE(run.Run(test::BuildSwf(c.tags), target));
            EXPECT_TRUE(run.movie.sounds().empty());
            EXPECT_EQ(run.folder.List(), std::vector<std::string>{"intro.swf"});
            // With no sounds there is no transcode stage, only the walk.
            EXPECT_EQ(StageCaptions(run.progress), std::vector<std::string>{"Decoding SWF..."});
        }
    }
}

// The record of a transcoded sound carries the MP3's rate; its sample
// count stays the movie's.
TEST(SwfConversionTest, TranscodedRecordTakesTheMp3Rate)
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
    // Each case gives the rate the record must land on: 5512 Hz goes out at 11025 Hz, and 22050 Hz
    // stays. The stereo case has 4000 frames of two 8-bit bytes, 8000 bytes in all.
    const std::vector<Case> cases = {
        {"5512 Hz mono 16-bit", {3, 0, true, false}, 2756, Pcm16(2756, 1, 5512), 1, 11025, 3},
        {"22050 Hz stereo 8-bit", {0, 2, false, true}, 4000, Bytes(8000, 0x70), 2, 22050, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        // The record keeps the movie's sample count, although the MP3 runs at another rate.
        const auto count = static_cast<std::uint32_t>(c.frames);
        ASSERT_TRUE(
            run.Run(test::BuildSwf(SwfTimeline().DefineSound(1, c.format, count, c.data).End()),
                OutputFormat::Mp3));
        ASSERT_EQ(run.movie.sounds().size(), 1u);
        const ExtractedSound& sound = run.movie.sounds()[0];
        EXPECT_EQ(sound.path, run.Path("intro.mp3"));
        EXPECT_EQ(sound.format, OutputFormat::Mp3);
        EXPECT_EQ(sound.channels, c.channels);
        EXPECT_EQ(sound.sampleRate, c.rate);
        EXPECT_EQ(sound.sampleCount, count);
        const test::Mp3Walk walk = test::WalkMp3Frames(test::ReadWholeFile(sound.path));
        ASSERT_EQ(walk.error, "");
        ASSERT_FALSE(walk.frames.empty());
        // The first frame header must agree with the record's rate and with the expected channel
        // mode.
        EXPECT_EQ(walk.frames[0].sampleRate, static_cast<int>(c.rate));
        EXPECT_EQ(walk.frames[0].channelMode, c.channelMode);
    }
}

// A cancel at any report of the call, in the walk or in any transcode,
// leaves only what was there before: the source and the user's own file.
TEST(SwfConversionTest, CancelAtAnyPointLeavesNothingOfTheCall)
{
    SwfTimeline pcmSounds;
    SwfTimeline mp3Sounds;
    const Bytes frames = Mp3Frames(4000);
    ASSERT_FALSE(frames.empty());
    // Three sounds, each in its own frame. The PCM movie then adds a stream after them as a fourth
    // sound.
    for (std::uint16_t id = 1; id <= 3; ++id) {
        pcmSounds.DefineSound(id, kPcmMono22k, 4000, Pcm16(4000, 1, 22050)).ShowFrame();
        mp3Sounds.DefineSound(id, kMp3Mono22k, 4000, WithSeekField(frames)).ShowFrame();
    }
    // A stream still open when a cancel stops the walk is finished, and its
    // file deleted with the rest.
    pcmSounds.SoundStreamHead(kPcmMono22k, 500).SoundStreamBlock(Pcm16(500, 1, 22050)).End();
    mp3Sounds.End();

    struct Case {
        const char* name;
        Bytes swf;
        OutputFormat target = OutputFormat::Mp3;
        std::string userFile; // in the way of a transcode's name
        std::vector<std::string> outputs; // without a cancel
    };
    // The user's file sits on _002 in the target format, so no output takes _002. That leaves four
    // outputs for the PCM movie and three for the MP3 one.
    const Case cases[] = {
        {"WAV sounds to MP3", test::BuildSwf(pcmSounds), OutputFormat::Mp3, "intro_002.mp3",
            {"intro_001.mp3", "intro_003.mp3", "intro_004.mp3", "intro_005.mp3"}},
        {"MP3 sounds to WAV", test::BuildSwf(mp3Sounds), OutputFormat::Wav, "intro_002.wav",
            {"intro_001.wav", "intro_003.wav", "intro_004.wav"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::string> before = Sorted({"intro.swf", c.userFile});
        // An uncancelled run in its own scope fills reports, and its folder is removed before the
        // sweep starts.
        std::size_t reports = 0;
        {
            Conversion run;
            run.Existing({c.userFile});
            ASSERT_TRUE(run.Run(c.swf, c.target));
            EXPECT_EQ(FileNames(run.movie.sounds()), c.outputs);
            // The walk and the second transcode each take several reports,
            // so the sweep below cancels inside both.
            const auto& stages = run.progress.stages;
            // The walk is stage 0 and the transcodes follow, so stages[2] is the second transcode.
            ASSERT_GE(stages.size(), 3u);
            EXPECT_GE(stages[0].positions.size(), 3u);
            EXPECT_GE(stages[2].positions.size(), 3u);
            reports = ReportCount(run.progress);
        }
        // Every count from 0 up to and including the full number is tried. Each must make Run fail
        // and leave the folder as it was. The report bound below is max(cancelAt, 1) + 1: for
        // example, 2 reports for a cancel at 0 and 6 for a cancel at 5.
        for (std::size_t cancelAt = 0; cancelAt <= reports; ++cancelAt) {
            SCOPED_TRACE(testing::Message() << "cancel after " << cancelAt << " of " << reports);
            Conversion run;
            run.Existing({c.userFile});
            run.progress.CancelAfter(cancelAt);
            EXPECT_FALSE(run.Run(c.swf, c.target));
            EXPECT_TRUE(run.movie.sounds().empty());
            EXPECT_EQ(run.folder.List(), before);
            EXPECT_EQ(test::ReadWholeFile(run.Path(c.userFile)), Bytes{42});
            // The remaining sounds are not transcoded: the cancel is seen by
            // the next report at the latest.
            EXPECT_LE(ReportCount(run.progress), std::max<std::size_t>(cancelAt, 1) + 1);
        }
    }
}

// A transcode that fails on its own keeps the sound as the walk wrote it;
// the other sounds are still transcoded, and its number stays used.
TEST(SwfConversionTest, FailedTranscodeKeepsTheExtractedSound)
{
    const Bytes frames = Mp3Frames(4000);
    ASSERT_FALSE(frames.empty());
    // No samples to decode: the transcoders refuse such a file.
    const SwfTimeline emptyPcm = SwfTimeline().DefineSound(1, kPcmMono22k, 100, {});
    const SwfTimeline emptyMp3 = SwfTimeline().DefineSound(1, kMp3Mono22k, 100, {0, 0});
    struct Case {
        const char* name;
        SwfTimeline tags;
        OutputFormat target = OutputFormat::Mp3;
        std::vector<std::string> outputs;
        std::vector<OutputFormat> formats;
    };
    // The failed first sound keeps its walk file as _001 in the walk's format, and the second
    // sound is transcoded to _002. A lone failed sound keeps the bare intro.wav.
    // SwfTimeline(emptyPcm) copies the tags, so each case extends its own copy.
    const std::vector<Case> cases = {
        {"to MP3", SwfTimeline(emptyPcm).DefineSound(2, kPcmMono22k, 4000, Pcm16(4000, 1, 22050)),
            OutputFormat::Mp3, {"intro_001.wav", "intro_002.mp3"},
            {OutputFormat::Wav, OutputFormat::Mp3}},
        {"to WAV", SwfTimeline(emptyMp3).DefineSound(2, kMp3Mono22k, 4000, WithSeekField(frames)),
            OutputFormat::Wav, {"intro_001.mp3", "intro_002.wav"},
            {OutputFormat::Mp3, OutputFormat::Wav}},
        {"the only sound", emptyPcm, OutputFormat::Mp3, {"intro.wav"}, {OutputFormat::Wav}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Conversion run;
        // End is added here, to a copy, because the case tags are left open.
        ASSERT_TRUE(run.Run(test::BuildSwf(SwfTimeline(c.tags).End()), c.target));
        const std::vector<ExtractedSound>& sounds = run.movie.sounds();
        EXPECT_EQ(FileNames(sounds), c.outputs);
        std::vector<std::string> folder = c.outputs;
        folder.push_back("intro.swf");
        EXPECT_EQ(run.folder.List(), Sorted(folder));
        ASSERT_EQ(sounds.size(), c.formats.size());
        for (std::size_t i = 0; i < sounds.size(); ++i) {
            EXPECT_EQ(sounds[i].format, c.formats[i]) << sounds[i].path;
            EXPECT_TRUE(sounds[i].onDisk) << sounds[i].path;
        }
        // The kept record is the walk's, untouched.
        EXPECT_EQ(sounds[0].sampleCount, 100u);
        EXPECT_EQ(sounds[0].sampleRate, 22050u);
        EXPECT_EQ(sounds[0].bitsPerSample, 16);
    }
}

TEST(SwfConversionTest, UnloadableSourceWritesNothing)
{
    const Bytes good = test::BuildSwf(
        SwfTimeline().DefineSound(1, kPcmMono22k, 2000, Pcm16(2000, 1, 22050)).End());
    test::SwfFileOptions tooShort;
    // 20 bytes is shorter than any movie, so the header's own length field makes the file
    // unloadable.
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
        // An earlier conversion by the same object leaves its files, not its list.
        Conversion run;
        // The earlier call writes its files and one record. The failing call must clear the record
        // but leave those files, as the listing check shows.
        ASSERT_TRUE(run.movie.ConvertSwf(
            run.folder.WriteFile("earlier.swf", good), OutputFormat::Wav, run.progress));
        ASSERT_EQ(run.movie.sounds().size(), 1u);
        const std::string source = run.Path("intro.swf");
        // In the missing case nothing is written, so source names no file.
        if (c.file)
            run.folder.WriteFile("intro.swf", *c.file);
        const std::vector<std::string> before = run.folder.List();

        // A fresh progress object, so only this call's captions and stages are seen.
        RecordingProgress progress;
        EXPECT_FALSE(run.movie.ConvertSwf(source, OutputFormat::Mp3, progress));
        EXPECT_TRUE(run.movie.sounds().empty());
        EXPECT_EQ(run.folder.List(), before);
        // Loading fails before the walk, so no stage is opened.
        EXPECT_EQ(progress.captions, std::vector<std::string>{"Loading SWF..."});
        EXPECT_TRUE(progress.stages.empty());
    }
}

TEST(SwfConversionTest, SecondConversionStartsAfresh)
{
    const Bytes pcm = Pcm16(2000, 1, 22050);
    // Builds a movie of count PCM sounds, 2000 samples each, with ids from 1.
    const auto sounds = [&](int count) {
        SwfTimeline tags;
        for (int id = 1; id <= count; ++id)
            tags.DefineSound(static_cast<std::uint16_t>(id), kPcmMono22k, 2000, pcm);
        return test::BuildSwf(tags.End());
    };
    TempFolder first;
    TempFolder second;
    SwfMovie movie;
    RecordingProgress progress;
    ASSERT_TRUE(movie.ConvertSwf(first.WriteFile("a.swf", sounds(3)), OutputFormat::Wav, progress));
    ASSERT_EQ(movie.sounds().size(), 3u);

    // The second call writes into the second folder beside its source, with numbering starting
    // again at _001.
    ASSERT_TRUE(
        movie.ConvertSwf(second.WriteFile("b.swf", sounds(2)), OutputFormat::Wav, progress));
    // Only the second call's two records remain.
    EXPECT_EQ(movie.sounds(),
        (std::vector<ExtractedSound>{
            {1, 16, 22050, 2000, OutputFormat::Wav, second / "b_001.wav", true},
            {1, 16, 22050, 2000, OutputFormat::Wav, second / "b_002.wav", true}}));
    // The first call's files are still there; a new call does not remove them.
    EXPECT_EQ(
        first.List(), (std::vector<std::string>{"a.swf", "a_001.wav", "a_002.wav", "a_003.wav"}));
}

} // namespace
} // namespace wavelory

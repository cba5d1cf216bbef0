// Where each output came from (event sound, stream of a timeline, video),
// carried in its record, and, when asked, in its tags and checksums; and
// gapless MP3s, whose records count what a gapless decoder plays.
#include "core/common/FileSystem.h"
#include "core/convert/ConvertSource.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/OutputTagReader.h"
#include "tests/support/ReferenceDecoders.h"
#include "tests/support/Sha256.h"
#include "tests/support/SwfBuilder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::SoundFormat;
using test::SwfTimeline;
using test::TempFolder;

constexpr SoundFormat kPcm16Mono22k = {3, 2, true, false};
constexpr SoundFormat kPcm8Mono11k = {3, 1, false, false};
constexpr SoundFormat kMp3Mono22k = {2, 2, true, false};

Bytes Pcm16(std::size_t frames)
{
    Bytes out;
    for (const std::int16_t sample : test::Sines(frames, 1, 22050, {440}))
        test::AppendU16(out, static_cast<std::uint16_t>(sample));
    return out;
}

// The call uses EXPECT_TRUE because gtest's fatal assertions only work inside void functions;
// after a failed encode the test goes on with whatever is read back.
Bytes Mp3Tone(std::size_t frames)
{
    TempFolder scratch;
    EXPECT_TRUE(
        test::WriteMp3(scratch / "tone.mp3", test::Sines(frames, 1, 22050, {440}), 1, 22050, 32));
    return test::ReadWholeFile(scratch / "tone.mp3");
}

// Three event sounds (one named by a class and an export, one by an export,
// one by nothing), a stream in sprite 7 and one on the main timeline.
Bytes Movie()
{
    SwfTimeline sprite;
    sprite.SoundStreamHead(kPcm16Mono22k, 500).SoundStreamBlock(Pcm16(500)).ShowFrame().End();
    SwfTimeline movie;
    // Sound 3 has both an export name and a class name, and the expectations below give it the
    // class name. Sound 5 has only an export, and sound 6 has neither, so its linkName stays
    // empty.
    movie.DefineSound(3, kPcm8Mono11k, 1001, Bytes(1001, 0x90))
        .DefineSound(5, kPcm16Mono22k, 300, Pcm16(300))
        .DefineSound(6, kPcm16Mono22k, 200, Pcm16(200))
        .SymbolNames(test::kTagExportAssets, {{3, "jump_export"}, {5, "Boom"}})
        .SymbolNames(test::kTagSymbolClass, {{3, "com.game.sfx.Jump"}})
        .SoundStreamHead(kPcm16Mono22k, 1000)
        .SoundStreamBlock(Pcm16(1000))
        .Sprite(7, sprite)
        .ShowFrame()
        .End();
    return test::BuildSwf(movie);
}

ConversionRequest Request(const std::string& path, SourceKind kind, OutputChoice output)
{
    ConversionRequest request;
    request.path = path;
    request.kind = kind;
    request.output = output;
    request.places = {[] { return std::string(); },
        [] {
            return std::string();
        }};
    return request;
}

// tagText is a pointer, and the defaulted == compares pointers. Since ProvenanceOf copies the
// expected case's own pointer into the record, that field always matches. The comparison therefore
// really checks only type, soundId, linkName and timeline.
struct Provenance {
    SoundType type;
    std::optional<std::uint16_t> soundId;
    std::string linkName;
    std::optional<std::uint16_t> timeline;
    const char* tagText; // what the tag says of the sound

    bool operator==(const Provenance&) const = default;
};

Provenance ProvenanceOf(const ExtractedSound& record, const char* tagText)
{
    return {record.type, record.soundId, record.linkName, record.timeline, tagText};
}

// The record's facts of the file, without its place or digest.
std::vector<std::uint32_t> FactsOf(const ExtractedSound& record)
{
    // The format is cast so that all five facts fit in one vector, which makes a plain run and a
    // tagged run comparable in a single EXPECT_EQ.
    return {record.channels, record.bitsPerSample, record.sampleRate, record.sampleCount,
        static_cast<std::uint32_t>(record.format)};
}

struct Conversion {
    TempFolder folder;
    ConversionResult result;
};

// One flag turns on both tagging and checksums, so every run is either bare or carries both.
void Convert(Conversion& run, const Bytes& source, const char* name, SourceKind kind,
    OutputChoice output, bool extras)
{
    ConversionRequest request = Request(run.folder.WriteFile(name, source), kind, output);
    request.tag = extras;
    request.checksums = extras;
    NullProgressSink progress;
    run.result = ConvertSource(request, progress);
}

// A movie's and a video's outputs in every format, converted plain and
// with tags and checksums: the same records but for the digests, the same
// provenance, tags that say it, and digests of the files as linked.
TEST(ProvenanceTest, RecordsTagsAndChecksumsOfEveryOutput)
{
    const Bytes movie = Movie();
    // Events come in the order they are defined, then the streams. The sprite's stream is listed
    // before the main timeline's, whose stream runs until the movie ends.
    const std::vector<Provenance> movieSounds = {
        {SoundType::Event, 3, "com.game.sfx.Jump", std::nullopt, "event 3"},
        {SoundType::Event, 5, "Boom", std::nullopt, "event 5"},
        {SoundType::Event, 6, "", std::nullopt, "event 6"},
        {SoundType::Stream, std::nullopt, "", 7, "stream in sprite 7"},
        {SoundType::Stream, std::nullopt, "", std::nullopt, "stream"},
    };
    const Bytes mp3Video = [] {
        test::FlvBuilder builder;
        builder.Audio(kMp3Mono22k, Mp3Tone(5000));
        return builder.bytes();
    }();
    // The ADTS stream is split into its decoder config and raw frames. The config goes first as
    // the sequence header, followed by each frame as a raw AAC tag.
    const Bytes aacVideo = [] {
        const test::RawAac raw = test::SplitAdtsStream(test::EncodeAdtsTone({}).stream);
        test::FlvBuilder builder;
        builder.AacSequenceHeader(raw.config);
        for (const Bytes& frame : raw.frames)
            builder.AacRaw(frame);
        return builder.bytes();
    }();
    const std::vector<Provenance> video = {
        {SoundType::Video, std::nullopt, "", std::nullopt, "video"}};
    // The fields are references to the locals above, which outlive the loop, so no source bytes
    // are copied per case.
    const struct {
        const char* name;
        const Bytes& source;
        const char* file;
        SourceKind kind;
        OutputChoice output;
        const std::vector<Provenance>& sounds;
    } cases[] = {
        {"movie to WAV", movie, "intro.swf", SourceKind::Swf, OutputFormat::Wav, movieSounds},
        {"movie to MP3", movie, "intro.swf", SourceKind::Swf, OutputFormat::Mp3, movieSounds},
        {"movie to FLAC", movie, "intro.swf", SourceKind::Swf, OutputFormat::Flac, movieSounds},
        {"video, MP3 copied", mp3Video, "clip.flv", SourceKind::Flv, OutputChoice::Original(),
            video},
        {"video to WAV", mp3Video, "clip.flv", SourceKind::Flv, OutputFormat::Wav, video},
        {"video, AAC kept", aacVideo, "clip.flv", SourceKind::Flv, OutputChoice::Original(), video},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each run has its own TempFolder, so the two conversions cannot collide and their file
        // names can be compared directly.
        Conversion plain, extras;
        Convert(plain, c.source, c.file, c.kind, c.output, false);
        Convert(extras, c.source, c.file, c.kind, c.output, true);
        ASSERT_EQ(plain.result.status, ConversionStatus::Converted) << plain.result.reason;
        ASSERT_EQ(extras.result.status, ConversionStatus::Converted) << extras.result.reason;
        ASSERT_EQ(plain.result.outputs.size(), c.sounds.size());
        ASSERT_EQ(extras.result.outputs.size(), c.sounds.size());
        // Without checksums the source digest stays empty; with them it is the SHA-256 of the
        // exact bytes written to disk.
        EXPECT_EQ(plain.result.sourceSha256, "");
        EXPECT_EQ(extras.result.sourceSha256, test::Sha256Hex(c.source));

        for (std::size_t i = 0; i < c.sounds.size(); ++i) {
            SCOPED_TRACE(i);
            const ExtractedSound& before = plain.result.outputs[i];
            const ExtractedSound& after = extras.result.outputs[i];
            ASSERT_TRUE(before.onDisk && after.onDisk);
            EXPECT_EQ(ProvenanceOf(before, c.sounds[i].tagText), c.sounds[i]);
            EXPECT_EQ(ProvenanceOf(after, c.sounds[i].tagText), c.sounds[i]);
            EXPECT_EQ(FactsOf(after), FactsOf(before));
            EXPECT_EQ(files::FileName(after.path), files::FileName(before.path));
            EXPECT_EQ(before.sha256, "");
            // The digest is taken from the file as it ends up on disk, after any tags are added.
            EXPECT_EQ(after.sha256, test::Sha256Hex(test::ReadWholeFile(after.path)));

            const std::optional<test::ReadBackTags> untagged =
                test::ReadOutputTags(before.path, before.format);
            // An untagged output either cannot be read for tags at all or carries none of title,
            // source or sound.
            EXPECT_TRUE(!untagged || (!untagged->title && !untagged->source && !untagged->sound));
            const std::optional<test::ReadBackTags> tags =
                test::ReadOutputTags(after.path, after.format);
            // Kept AAC gets no tags: reading finds none, and the bytes match the untagged run
            // exactly.
            if (after.format == OutputFormat::Aac) {
                EXPECT_FALSE(tags);
                EXPECT_EQ(test::ReadWholeFile(after.path), test::ReadWholeFile(before.path));
                continue;
            }
            ASSERT_TRUE(tags);
            // The title comes from the link name, and only when there is one.
            EXPECT_EQ(tags->title,
                c.sounds[i].linkName.empty() ? std::nullopt : std::optional(c.sounds[i].linkName));
            EXPECT_EQ(tags->source, c.file);
            EXPECT_EQ(tags->sound, c.sounds[i].tagText);
        }
    }
}

// An encoded MP3 counts what a gapless decoder plays when it has the Info
// frame, every frame's samples when not; a copied MP3 is the same either
// way.
TEST(ProvenanceTest, GaplessMp3sCountWhatIsPlayed)
{
    const Bytes mp3 = Mp3Tone(4000);
    // Sound 2 puts two zero bytes ahead of its MP3 frames, a seek-sample count of zero as SWF MP3
    // sound data begins with.
    const Bytes movie =
        test::BuildSwf(SwfTimeline()
                           .DefineSound(1, kPcm16Mono22k, 5000, Pcm16(5000))
                           .DefineSound(2, kMp3Mono22k, 4000, test::Joined({{0, 0}, mp3}))
                           .End());
    std::vector<Bytes> copies;
    // Each pass gets a fresh folder, and the two output choices write into separate subfolders so
    // neither overwrites the other.
    for (const bool gapless : {false, true}) {
        SCOPED_TRACE(gapless ? "gapless" : "whole frames");
        TempFolder folder;
        for (const OutputChoice& output :
            {OutputChoice(OutputFormat::Mp3), OutputChoice::Original()}) {
            ConversionRequest request =
                Request(folder.WriteFile("intro.swf", movie), SourceKind::Swf, output);
            request.gapless = gapless;
            request.outputFolder = folder / (output.original ? "original" : "mp3");
            NullProgressSink progress;
            const ConversionResult result = ConvertSource(request, progress);
            ASSERT_EQ(result.status, ConversionStatus::Converted) << result.reason;
            ASSERT_EQ(result.outputs.size(), 2u);
            // The copies from both passes are collected and compared at the end, since the gapless
            // flag must not change a copy.
            if (output.original) {
                // The event sound is kept as WAV; the MP3 one is copied.
                copies.push_back(test::ReadWholeFile(result.outputs[1].path));
                EXPECT_EQ(copies.back(), mp3);
                continue;
            }
            const ExtractedSound& encoded = result.outputs[0];
            // The decoder trims the same way the request did, so the recorded count has to match
            // what that kind of player outputs.
            const std::optional<test::ReferenceDecoding> decoded =
                test::DecodeMp3WithMpg123(test::ReadWholeFile(encoded.path),
                    gapless ? test::Mp3Trim::Gapless : test::Mp3Trim::Whole);
            ASSERT_TRUE(decoded);
            EXPECT_EQ(encoded.sampleCount, decoded->sampleCount);
            if (gapless) {
                // With trimming, exactly the 5000 PCM samples of sound 1 come back, despite the
                // encoder's delay and padding.
                EXPECT_EQ(encoded.sampleCount, 5000u);
            }
        }
    }
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0], copies[1]);
}

} // namespace
} // namespace wavelory

/*
 * Exercises FlvReader on files written to a temporary folder. Open checks the signature and
 * header, Walk passes each audio tag to a consumer and returns an outcome, and Describe sums up
 * the tracks and duration. RecordingConsumer turns the consumer callbacks into Event values,
 * rebuilding the track's sound-information byte so it can be compared with a test SoundFormat.
 * RecordingProgress keeps the positions the reader reports, and its cancel is used to stop both
 * Walk and Describe.
 */
#include "core/flv/FlvReader.h"

#include "core/common/File.h"
#include "core/flv/FlvDescription.h"
#include "tests/support/FlvBuilder.h"
#include "tests/support/RecordingProgress.h"
#include "tests/support/TempFolder.h"

#include <cerrno>
#include <gtest/gtest.h>
#include <ostream>

namespace wavelory {
namespace {

using test::Bytes;
using test::FlvBuilder;
using test::Pattern;
using test::RecordingProgress;
using test::SoundFormat;
using test::TempFolder;

// Shared plain, non-AAC format; its Byte() must equal the byte RecordingConsumer rebuilds from the
// track, which is how Track(kMp3Format) matches the first recorded event.
constexpr SoundFormat kMp3Format{2, 3, true, true};

// One report of the walk: the track's sound-information byte, or the bytes
// of a tag's audio data, AAC configuration or AAC frame.
struct Event {
    // Track events hold the one sound-information byte; the other kinds hold a packet's bytes,
    // sorted by OnPacket.
    enum Kind { Track, Data, Config, Frame } kind;
    Bytes bytes;

    bool operator==(const Event&) const = default;
};

// GoogleTest picks this up to print an Event in failure messages, so a mismatch shows the kind,
// the size and the first byte.
void PrintTo(const Event& event, std::ostream* out)
{
    static const char* const kNames[] = {"track", "data", "config", "frame"};
    *out << kNames[event.kind] << " of " << event.bytes.size() << " bytes";
    // Empty config and frame events are expected, so the first byte is printed only when there is
    // one.
    if (!event.bytes.empty())
        *out << ", first " << int(event.bytes[0]);
}

// The expected track event for a test format: its one byte is what OnTrack rebuilds from the
// reader's FlashSoundFormat.
Event Track(SoundFormat format)
{
    return {Event::Track, {format.Byte()}};
}
Event Data(Bytes bytes)
{
    return {Event::Data, std::move(bytes)};
}
Event Config(Bytes bytes)
{
    return {Event::Config, std::move(bytes)};
}
Event Frame(Bytes bytes)
{
    return {Event::Frame, std::move(bytes)};
}

// Keeps every report; takes the track, or refuses it.
class RecordingConsumer final : public FlvAudioConsumer {
public:
    explicit RecordingConsumer(bool takeTrack = true)
        : takeTrack_(takeTrack)
    {
    }

    // Packs the format back into the tag's first byte: the codec in the top four bits, the rate
    // index in the next two, then the 16-bit and stereo bits. Codec 10, rate 3, 16-bit and stereo
    // give 0xA0 | 0x0C | 2 | 1 = 0xAF. Returning false is the refusal that ends the walk.
    bool OnTrack(const SoundDescription& sound) override
    {
        const FlashSoundFormat format = sound.format;
        // Remembered for OnPacket, which sorts packets by this flag.
        aac_ = format.codec == kFlashCodecAac;
        const auto byte = static_cast<std::uint8_t>(format.codec << 4 | format.rateIndex << 2 |
            (format.sixteenBit ? 2 : 0) | (format.stereo ? 1 : 0));
        events.push_back({Event::Track, {byte}});
        return takeTrack_;
    }
    void OnPacket(const SoundPacket& packet) override
    {
        // Non-AAC packets are all Data whatever their kind; for AAC only the configuration kind is
        // Config, and anything else, an unknown packet type included, is a Frame.
        const Event::Kind kind = !aac_                  ? Event::Data
            : packet.kind == SoundPacketKind::AacConfig ? Event::Config
                                                        : Event::Frame;
        events.push_back({kind, Bytes(packet.data.begin(), packet.data.end())});
    }

    std::vector<Event> events;

private:
    bool takeTrack_;
    // False until OnTrack runs, so any packet reported before a track would be recorded as Data.
    bool aac_ = false;
};

// `bytes` with another data offset in the header.
Bytes WithDataOffset(Bytes bytes, std::uint32_t offset)
{
    // Writes the offset big-endian into header bytes 5 to 8, most significant first: 0xFFFFFFF0
    // becomes FF FF FF F0.
    for (int i = 0; i < 4; ++i)
        bytes[5 + i] = static_cast<std::uint8_t>(offset >> (24 - 8 * i));
    return bytes;
}

// The walk over `bytes` written as clip.flv.
std::vector<Event> Walk(const Bytes& bytes, RecordingProgress& progress, bool takeTrack = true)
{
    TempFolder folder;
    std::optional<FlvReader> reader = FlvReader::Open(folder.WriteFile("clip.flv", bytes));
    // Records a failure but still returns an empty list, so the calling test goes on to its other
    // checks.
    EXPECT_TRUE(reader);
    if (!reader)
        return {};
    RecordingConsumer consumer(takeTrack);
    reader->Walk(consumer, progress);
    return consumer.events;
}

std::vector<Event> Walk(const Bytes& bytes, bool takeTrack = true)
{
    RecordingProgress progress;
    return Walk(bytes, progress, takeTrack);
}

TEST(FlvReaderTest, OpensOnlyTheFlvSignature)
{
    TempFolder folder;
    // Nine bytes are the least that opens, and the signature is matched byte for byte, so lower
    // case and a SWF signature are both refused.
    const struct {
        const char* name;
        Bytes bytes;
        bool opens;
    } cases[] = {
        {"header only", FlvBuilder().bytes(), true},
        {"exactly nine bytes", {'F', 'L', 'V', 1, 5, 0, 0, 0, 9}, true},
        {"lower-case signature", {'f', 'l', 'v', 1, 5, 0, 0, 0, 9}, false},
        {"eight bytes", {'F', 'L', 'V', 1, 5, 0, 0, 0}, false},
        {"empty", {}, false},
        {"a SWF", {'F', 'W', 'S', 10, 21, 0, 0, 0, 0}, false},
    };
    for (const auto& c : cases) {
        const std::string path = folder.WriteFile("clip.flv", c.bytes);
        EXPECT_EQ(FlvReader::Open(path).has_value(), c.opens) << c.name;
    }
    EXPECT_FALSE(FlvReader::Open(folder / "missing.flv"));
    EXPECT_FALSE(FlvReader::Open(folder.path()));
}

TEST(FlvReaderTest, ReadsVersionSizeAndFirstTag)
{
    TempFolder folder;
    // firstTag lands four bytes past the builder's second argument, 12 + 4 = 16, as a default
    // file's first tag is at 13 in the position tests below.
    const Bytes bytes = FlvBuilder(7, 12).Video(100).bytes();
    const std::optional<FlvReader> reader = FlvReader::Open(folder.WriteFile("clip.flv", bytes));
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->version(), 7);
    EXPECT_EQ(reader->size(), bytes.size());
    EXPECT_EQ(reader->firstTag(), 16u);
}

// Files with no audio: the walk ends quietly and reports nothing, whatever
// the header or the tags say, and its positions never pass the end.
TEST(FlvReaderTest, FilesWithoutAudioReportNothing)
{
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"nine bytes", {'F', 'L', 'V', 1, 5, 0, 0, 0, 9}},
        {"video and script tags",
            FlvBuilder().Tag(test::kFlvScript, Pattern(40, 1)).Video(300).Video(5).bytes()},
        {"data offset past the end",
            WithDataOffset(FlvBuilder().Audio(kMp3Format, Pattern(8, 1)).bytes(), 0xFFFFFFF0)},
        {"a tag header cut short", FlvBuilder().Raw({8, 0, 0}).bytes()},
        // A tag with no data has no sound-information byte; the video tag
        // that follows must not be read as one.
        {"an empty audio tag", FlvBuilder().Tag(test::kFlvAudio, {}).Video(30).bytes()},
        {"an audio tag cut off",
            FlvBuilder().Raw({8, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 0x2F}).bytes()},
    };
    for (const auto& c : cases) {
        RecordingProgress progress;
        EXPECT_EQ(Walk(c.bytes, progress), std::vector<Event>{}) << c.name;
        // There must be at least one stage even with no tags, or the position check below would
        // check nothing.
        ASSERT_FALSE(progress.stages.empty());
        // This also covers the case whose header points 0xFFFFFFF0 bytes in: that offset must not
        // show up as a position.
        for (const std::uint64_t position : progress.stages.back().positions)
            EXPECT_LE(position, c.bytes.size()) << c.name;
    }
}

TEST(FlvReaderTest, ReportsTheNextTagAfterEveryTag)
{
    const Bytes bytes = FlvBuilder().Video(10).Audio(kMp3Format, Pattern(20, 3)).Video(5).bytes();
    RecordingProgress progress;
    Walk(bytes, progress);
    ASSERT_EQ(progress.stages.size(), 1u);
    // The first report is the first tag at 13 (9-byte header plus the 4-byte size field). Each tag
    // then adds 11 header bytes, its data and a 4-byte size field: 11 + 10 + 4 = 25 for the video,
    // 11 + 1 + 20 + 4 = 36 for the audio with its flags byte. The last report is the end of the
    // file.
    const std::vector<std::uint64_t> expected{13, 13 + 25, 13 + 25 + 36, bytes.size()};
    EXPECT_EQ(progress.stages[0].positions, expected);
}

// The first audio tag's information decides the track: later tags' data is
// reported as theirs whatever they claim, each tag on its own, and a tag cut
// by the end of the file is left out.
TEST(FlvReaderTest, FirstAudioTagDecidesAndACutTagIsLeftOut)
{
    const Bytes a = Pattern(30, 1);
    const Bytes b = Pattern(40, 2);
    FlvBuilder builder;
    // The second audio tag claims another format, yet it comes out as Data with no second Track
    // event.
    builder.Audio(kMp3Format, a).Video(20).Audio({5, 0, false, false}, b);
    builder.Raw({8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0x2F, 1, 2}); // claims 256 bytes
    EXPECT_EQ(Walk(builder.bytes()), (std::vector<Event>{Track(kMp3Format), Data(a), Data(b)}));
}

// The walk's outcome: a cancel, or the offset where the file ends inside a
// tag, audio or not.
TEST(FlvReaderTest, OutcomeTellsACutAndACancel)
{
    FlvBuilder builder;
    builder.Audio(kMp3Format, Pattern(10, 1)).Video(30);
    // Taken before the next line appends a third tag to the same builder, so whole holds the first
    // two tags only.
    const Bytes whole = builder.bytes();
    const Bytes longer = builder.Audio(kMp3Format, Pattern(40, 2)).bytes();
    // In every cut case cutAt is the file size, because the file ends inside a tag: 13 + 12 for
    // the video tag of 12 raw bytes. A file missing only the last tag's trailing size field is not
    // cut.
    const struct {
        const char* name;
        Bytes bytes;
        std::optional<std::uint64_t> cutAt;
    } cases[] = {
        {"whole", whole, std::nullopt},
        {"its last size field cut", Bytes(whole.begin(), whole.end() - 2), std::nullopt},
        {"cut inside a tag", Bytes(longer.begin(), longer.end() - 10), longer.size() - 10},
        {"cut inside a tag header", Bytes(longer.begin(), longer.begin() + whole.size() + 5),
            whole.size() + 5},
        {"a video tag cut", FlvBuilder().Raw({9, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0, 1}).bytes(),
            13 + 12},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FlvReader> reader = FlvReader::Open(folder.WriteFile("clip.flv", c.bytes));
        ASSERT_TRUE(reader);
        RecordingConsumer consumer;
        RecordingProgress progress;
        const FlvWalkOutcome outcome = reader->Walk(consumer, progress);
        EXPECT_FALSE(outcome.cancelled);
        EXPECT_EQ(outcome.cutAt, c.cutAt);
    }

    std::optional<FlvReader> reader = FlvReader::Open(folder.WriteFile("clip.flv", longer));
    ASSERT_TRUE(reader);
    RecordingConsumer consumer;
    RecordingProgress progress;
    // Cancelling on the second report stops the walk early, and a cancel reports no cut even
    // though tags remain.
    progress.CancelAfter(2);
    const FlvWalkOutcome outcome = reader->Walk(consumer, progress);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(outcome.cutAt, std::nullopt);
}

// A size field between two tags that disagrees with the first of them is
// counted at the tag after it, and the walk goes on by the tags' headers.
TEST(FlvReaderTest, OutcomeTellsSizeFieldsThatDisagreeAndVideo)
{
    const Bytes audio = Pattern(10, 1);
    // 22 bytes: the 11-byte tag header, the sound-information byte and 10 data bytes, so a correct
    // size field after this tag holds 22.
    const std::uint64_t audioTag = 11 + 1 + audio.size(); // header, flags, data
    Bytes oddFirstField = FlvBuilder().Audio(kMp3Format, audio).Video(30).bytes();
    oddFirstField[12] = 7; // the field after the header stands for no tag
    // In "one field off" the bad field follows the first audio tag, so it is counted at the video
    // tag at 13 + 22 + 4 = 39. In "three fields off" the first bad field follows the second audio
    // tag, at 13 + 2 × 26 = 65; sizeMismatchAt keeps that first offset while all three are
    // counted. Neither the field after the last tag nor the one after the header counts.
    const struct {
        const char* name;
        Bytes bytes;
        std::optional<std::uint64_t> mismatchAt;
        std::uint64_t mismatches;
        bool video;
        std::size_t audioTags;
    } cases[] = {
        {"whole", FlvBuilder().Audio(kMp3Format, audio).Video(30).bytes(), std::nullopt, 0, true,
            1},
        {"audio only", FlvBuilder().Audio(kMp3Format, audio).Audio(kMp3Format, audio).bytes(),
            std::nullopt, 0, false, 2},
        {"one field off",
            FlvBuilder()
                .Audio(kMp3Format, audio)
                .SizeField(0)
                .Video(30)
                .Audio(kMp3Format, audio)
                .bytes(),
            13 + audioTag + 4, 1, true, 2},
        {"three fields off",
            FlvBuilder()
                .Audio(kMp3Format, audio)
                .Audio(kMp3Format, audio)
                .SizeField(1)
                .Audio(kMp3Format, audio)
                .SizeField(audioTag - 11) // the data's size alone
                .Audio(kMp3Format, audio)
                .SizeField(audioTag + 1)
                .Audio(kMp3Format, audio)
                .bytes(),
            13 + 2 * (audioTag + 4), 3, false, 5},
        {"the field after the last tag", FlvBuilder().Video(30).SizeField(0).bytes(), std::nullopt,
            0, true, 0},
        {"the field after the header", oddFirstField, std::nullopt, 0, true, 1},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FlvReader> reader = FlvReader::Open(folder.WriteFile("clip.flv", c.bytes));
        ASSERT_TRUE(reader);
        RecordingConsumer consumer;
        RecordingProgress progress;
        const FlvWalkOutcome outcome = reader->Walk(consumer, progress);
        EXPECT_EQ(outcome.sizeMismatchAt, c.mismatchAt);
        EXPECT_EQ(outcome.sizeMismatches, c.mismatches);
        EXPECT_EQ(outcome.video, c.video);
        EXPECT_EQ(outcome.cutAt, std::nullopt);
        // Every audio tag is read: the track's, then each tag's data.
        EXPECT_EQ(consumer.events.size(), c.audioTags == 0 ? 0 : c.audioTags + 1);
    }
}

// The description: the first audio tag's flags, the first video tag's
// codec, the first onMetaData tag's properties, and the duration from them
// or else from the last audio tag's timestamp.
TEST(FlvReaderTest, DescribesTracksAndDuration)
{
    const Bytes metadata = test::OnMetaData({
        test::Amf0Property("duration", test::Amf0Number(61.25)),
        test::Amf0Property("width", test::Amf0Number(320)),
        test::Amf0Property("height", test::Amf0Number(240)),
        test::Amf0Property("framerate", test::Amf0Number(25)),
    });
    FlvMetadata read;
    read.duration = 61.25;
    read.width = 320;
    read.height = 240;
    read.frameRate = 25;
    // A duration of 0 is kept in the metadata, but the cases show that it gives way to the last
    // audio tag's timestamp as the description's duration.
    const Bytes noDuration =
        test::OnMetaData({test::Amf0Property("duration", test::Amf0Number(0))});
    FlvMetadata zero;
    zero.duration = 0;
    // A script tag with another name, to show that it is skipped in favour of a later onMetaData.
    const Bytes cuePoint = test::Joined({test::Amf0String("onCuePoint"), test::Amf0Object({})});
    const SoundFormat nellymoser{6, 2, true, false};
    // Builds the expected description. The audio format round-trips through its byte with
    // FromByte, and version is 1 for every file here.
    const auto Description =
        [](std::optional<SoundFormat> audio, std::optional<FlvVideoCodec> video,
            std::optional<FlvMetadata> metadata, std::optional<double> duration,
            FlvDescription::DurationSource source) {
            FlvDescription description;
            description.version = 1;
            if (audio)
                description.audio = FlashSoundFormat::FromByte(audio->Byte());
            description.video = video;
            description.metadata = std::move(metadata);
            description.duration = duration;
            description.durationSource = source;
            return description;
        };
    using Source = FlvDescription::DurationSource;
    const FlvVideoCodec avc{7, 0};

    // Without metadata, the last audio timestamp 0x01020304 ms (16909060) gives 16909.06 s, so the
    // extended timestamp byte counts. A zero metadata duration yields to 5000 ms, which is 5.0 s.
    // The first audio and video tags decide the formats, so a later nellymoser tag changes
    // nothing. An empty video tag is passed over. A first byte of 0x22 gives codec 2, and 0x90
    // followed by four bytes gives 0 with those bytes as one big-endian number. A short 0x9C keeps
    // 12 with 0.
    const struct {
        const char* name;
        Bytes bytes;
        FlvDescription description;
    } cases[] = {
        {"metadata first",
            FlvBuilder()
                .Tag(test::kFlvScript, metadata)
                .Video(30)
                .Audio(kMp3Format, Pattern(10, 1))
                .Audio(nellymoser, Pattern(10, 2))
                .bytes(),
            Description(kMp3Format, avc, read, 61.25, Source::Metadata)},
        {"no metadata: the last audio tag's timestamp, extended byte too",
            FlvBuilder()
                .Audio(nellymoser, Pattern(10, 1))
                .At(0x01020304)
                .Audio(kMp3Format, Pattern(10, 2))
                .Video(30)
                .bytes(),
            Description(nellymoser, avc, std::nullopt, 0x01020304 / 1000.0, Source::LastAudioTag)},
        {"a duration of nothing",
            FlvBuilder().Tag(test::kFlvScript, noDuration).At(5000).Audio(kMp3Format, {1}).bytes(),
            Description(kMp3Format, std::nullopt, zero, 5.0, Source::LastAudioTag)},
        {"another script tag first, then a later onMetaData",
            FlvBuilder()
                .Tag(test::kFlvScript, cuePoint)
                .Tag(test::kFlvScript, metadata)
                .Tag(test::kFlvScript, noDuration)
                .bytes(),
            Description(std::nullopt, std::nullopt, read, 61.25, Source::Metadata)},
        {"Sorenson H.263 and an empty video tag before it",
            FlvBuilder().Tag(test::kFlvVideo, {}).Tag(test::kFlvVideo, {0x22, 0}).Video(30).bytes(),
            Description(
                std::nullopt, FlvVideoCodec{2, 0}, std::nullopt, std::nullopt, Source::None)},
        {"an extended video header",
            FlvBuilder().Tag(test::kFlvVideo, {0x90, 'h', 'v', 'c', '1', 0}).bytes(),
            Description(std::nullopt, FlvVideoCodec{0, 0x68766331}, std::nullopt, std::nullopt,
                Source::None)},
        {"an extended video header cut short",
            FlvBuilder().Tag(test::kFlvVideo, {0x9C, 'h', 'v'}).bytes(),
            Description(
                std::nullopt, FlvVideoCodec{12, 0}, std::nullopt, std::nullopt, Source::None)},
        {"cut inside a tag",
            FlvBuilder()
                .Tag(test::kFlvScript, metadata)
                .Audio(kMp3Format, {1})
                .Raw({9, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0x17})
                .bytes(),
            Description(kMp3Format, std::nullopt, read, 61.25, Source::Metadata)},
        {"nothing", FlvBuilder().bytes(),
            Description(std::nullopt, std::nullopt, std::nullopt, std::nullopt, Source::None)},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<FlvReader> reader = FlvReader::Open(folder.WriteFile("clip.flv", c.bytes));
        ASSERT_TRUE(reader);
        RecordingProgress progress;
        EXPECT_EQ(reader->Describe(progress), c.description);
    }

    std::optional<FlvReader> reader =
        FlvReader::Open(folder.WriteFile("clip.flv", FlvBuilder().Video(5).Video(5).bytes()));
    ASSERT_TRUE(reader);
    RecordingProgress progress;
    // A cancel on the first report makes Describe return no description at all.
    progress.CancelAfter(1);
    EXPECT_EQ(reader->Describe(progress), std::nullopt);
}

TEST(FlvReaderTest, RefusalsSayWhy)
{
    TempFolder folder;
    folder.WriteFile("empty.flv", {});
    folder.WriteFile("movie.flv", {'F', 'W', 'S', 10, 21, 0, 0, 0, 0});
    const struct {
        std::string path;
        bool unreadable;
        int error;
    } cases[] = {
        {folder / "missing.flv", true, ENOENT},
        {folder.path(), true, EISDIR},
        {folder / "empty.flv", false, 0},
        {folder / "movie.flv", false, 0},
    };
    for (const auto& c : cases) {
        // Seeded with the opposite of each expected value, so a field that Open leaves untouched
        // fails the check.
        SourceRefusal refusal{!c.unreadable, -1, {}};
        EXPECT_FALSE(FlvReader::Open(c.path, &refusal)) << c.path;
        EXPECT_EQ(refusal.unreadable, c.unreadable) << c.path;
        // The error is the errno value for paths that cannot be read, and 0 for files that open
        // but are not FLV.
        EXPECT_EQ(refusal.error, c.error) << c.path;
    }
}

// A track the consumer refuses (a codec it does not convert) stops the walk.
TEST(FlvReaderTest, RefusedTrackStopsTheWalk)
{
    const SoundFormat speex{11, 1, true, false};
    const Bytes bytes =
        FlvBuilder().Audio(speex, Pattern(10, 1)).Audio(speex, Pattern(10, 2)).Video(10).bytes();
    RecordingProgress progress;
    EXPECT_EQ(Walk(bytes, progress, false), std::vector<Event>{Track(speex)});
    // Only the first tag's position is reported, because the refusal ends the walk before any
    // other.
    EXPECT_EQ(progress.stages.back().positions, std::vector<std::uint64_t>{13});
}

// AAC packets: a sequence header's configuration whole, however long or
// short; raw frames, empty or longer than any ADTS frame; a tag too short
// for its packet type says nothing.
TEST(FlvReaderTest, AacPacketsAreFramedByTheirType)
{
    const Bytes frame = Pattern(100, 5);
    const Bytes huge = Pattern(8185, 2);
    FlvBuilder builder;
    // A frame before any sequence header is still a Frame, since the track already marked the
    // stream AAC. A tag with only the sound byte gives no event, and an empty sequence header
    // gives an empty Config.
    builder
        .AacRaw(frame) // before any configuration
        .AacSequenceHeader({0x2B, 0x92, 0x08, 0x00})
        .AacRaw({})
        .Audio({10, 3, true, true}, {}) // no packet type
        .AacSequenceHeader({0x11})
        .AacRaw(huge)
        .AacSequenceHeader({})
        .Tag(test::kFlvAudio, {0xAF, 7, 1, 2}) // an unknown packet type carries a frame
        .AacRaw(frame);
    EXPECT_EQ(Walk(builder.bytes()),
        (std::vector<Event>{Track({10, 3, true, true}), Frame(frame),
            Config({0x2B, 0x92, 0x08, 0x00}), Frame({}), Config({0x11}), Frame(huge), Config({}),
            Frame({1, 2}), Frame(frame)}));
}

TEST(FlvReaderTest, CancelStopsTheWalk)
{
    FlvBuilder builder;
    for (int i = 0; i < 10; ++i)
        builder.Audio(kMp3Format, Pattern(10, static_cast<std::uint8_t>(i)));
    RecordingProgress progress;
    progress.CancelAfter(4); // the first report, then three tags
    const std::vector<Event> events = Walk(builder.bytes(), progress);
    // Four positions: the first tag, then one after each of three tags, whose data are the three
    // Data events after the track.
    EXPECT_EQ(progress.stages.back().positions.size(), 4u);
    EXPECT_EQ(events,
        (std::vector<Event>{
            Track(kMp3Format), Data(Pattern(10, 0)), Data(Pattern(10, 1)), Data(Pattern(10, 2))}));
}

// Offsets are 64-bit: a sound after the first 4 GiB of a video is found.
// The file is sparse, so it costs no disk space.
TEST(FlvReaderTest, FindsAudioBeyondFourGigabytes)
{
    TempFolder folder;
    const std::string path = folder / "long.flv";
    std::optional<File> file = File::CreateOrReplace(path);
    ASSERT_TRUE(file);
    // A builder with no tags gives the 9-byte header and the 4-byte size field, 13 bytes in all.
    ASSERT_TRUE(file->Write(FlvBuilder().bytes().data(), 13));
    // Video tags of 16 MiB - 1 bytes each, headers only; the data is a hole.
    constexpr std::uint32_t kVideoData = 0xFFFFFF;
    std::uint64_t offset = 13;
    // Each step is 11 + 0xFFFFFF + 4 = 16777230 bytes. Taking 256 headers moves offset from 13 to
    // 4294970893, past 2^32 + 1000, so the audio tag starts beyond 4 GiB.
    while (offset < (std::uint64_t{1} << 32) + 1000) {
        const std::uint8_t header[11] = {9, 0xFF, 0xFF, 0xFF};
        ASSERT_TRUE(file->WriteAt(offset, header, sizeof header));
        offset += 11 + kVideoData + 4;
    }
    const Bytes audio = FlvBuilder().Audio(kMp3Format, Pattern(50, 9)).bytes();
    // Skips the builder's 13-byte header, so only the audio tag and its size field are written at
    // offset.
    ASSERT_TRUE(file->WriteAt(offset, audio.data() + 13, audio.size() - 13));
    file->Close();

    std::optional<FlvReader> reader = FlvReader::Open(path);
    ASSERT_TRUE(reader);
    RecordingConsumer consumer;
    RecordingProgress progress;
    reader->Walk(consumer, progress);
    EXPECT_EQ(consumer.events, (std::vector<Event>{Track(kMp3Format), Data(Pattern(50, 9))}));
    // The last position is the end of the audio tag's size field, which is also the end of the
    // file.
    EXPECT_EQ(progress.stages.back().positions.back(), offset + audio.size() - 13);
}

} // namespace
} // namespace wavelory

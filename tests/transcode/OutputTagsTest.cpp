// Provenance tags written into finished outputs through their open, still
// unnamed files, read back with TagLib; the sound in each file is what it
// was without the tag.
#include "core/transcode/OutputTags.h"

#include "core/common/PendingFile.h"
#include "core/transcode/FlacSink.h"
#include "core/transcode/Mp3Sink.h"
#include "core/transcode/WavSink.h"
#include "tests/support/AdtsBuilder.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/FlacFiles.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/OutputTagReader.h"
#include "tests/support/ReferenceDecoders.h"
#include "tests/support/TempFolder.h"

#include <functional>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::ReadBackTags;
using test::TempFolder;

// Little-endian PCM of a tone.
Bytes Pcm(std::size_t frames, unsigned channels, std::uint32_t rate, unsigned bits)
{
    Bytes out;
    for (const std::int16_t sample :
        test::Sines(frames, static_cast<int>(channels), static_cast<int>(rate), {440, 660})) {
        // Eight-bit output keeps only the high byte of each signed sample, offset by 128 to
        // unsigned, so -32768 becomes 0 and 0 becomes 128; any other width is written as 16-bit
        // little-endian.
        if (bits == 8)
            out.push_back(static_cast<std::uint8_t>((sample >> 8) + 128));
        else
            test::AppendU16(out, static_cast<std::uint16_t>(sample));
    }
    return out;
}

// Runs Begin, Write and Finish in that order and stops at the first one that fails; taking the
// sink by rvalue lets each case pass a freshly built temporary.
bool ThroughSink(PcmSink&& sink, PcmFormat format, std::size_t frames)
{
    return sink.Begin(format) &&
        sink.Write(Pcm(frames, format.channels, format.sampleRate, format.bitsPerSample)) &&
        sink.Finish();
}

// Encodes a mono 22050 Hz tone with test::WriteMp3 into a scratch folder that lives only for this
// call, and returns the file's whole bytes so they can be copied into an output as they stand.
Bytes Mp3Frames()
{
    TempFolder scratch;
    const std::string path = scratch / "tone.mp3";
    EXPECT_TRUE(test::WriteMp3(path, test::Sines(10000, 1, 22050, {440}), 1, 22050, 32));
    return test::ReadWholeFile(path);
}

// An ID3v2.3 tag with one TPE1 frame, as some MP3s come with.
Bytes Id3v23Tag()
{
    // The frame: its id, size and flags, then Latin-1 text.
    const Bytes frame = {
        'T', 'P', 'E', '1', 0, 0, 0, 8, 0, 0, 0, 'S', 'o', 'm', 'e', 'o', 'n', 'e'};
    // The ten-byte header is "ID3", version 3.0, no flags and a four-byte size whose last byte
    // alone holds the 18-byte frame; the frame's size of 8 counts the zero encoding byte and the
    // seven letters of the text.
    return test::Joined(
        {{'I', 'D', '3', 3, 0, 0, 0, 0, 0, static_cast<std::uint8_t>(frame.size())}, frame});
}

Bytes Id3v1Tag()
{
    // A 128-byte ID3v1 block that starts with "TAG" and is otherwise zero apart from one title
    // byte; it is placed last in the file.
    Bytes tag(128, 0);
    tag[0] = 'T', tag[1] = 'A', tag[2] = 'G', tag[3] = 'X';
    return tag;
}

// The size of the ID3v2 tag at the start of `bytes`, header included.
std::size_t Id3v2Size(const Bytes& bytes)
{
    // Anything shorter than a header, or not starting with "ID3", has no tag and gives 0.
    if (bytes.size() < 10 || bytes[0] != 'I' || bytes[1] != 'D' || bytes[2] != '3')
        return 0;
    // The size field in bytes 6 to 9 holds 7 bits per byte, and it excludes the header. For
    // Id3v23Tag only byte 9 is set, to 18, so the result is 10 + 18 = 28.
    return 10 +
        (std::size_t{bytes[6]} << 21 | std::size_t{bytes[7]} << 14 | std::size_t{bytes[8]} << 7 |
            bytes[9]);
}

// One kind of output under test: a label for the trace, the format passed to WriteOutputTags, and
// a writer that produces the untagged file.
struct Kind {
    const char* name;
    OutputFormat format;
    std::function<bool(File&)> write; // the finished, untagged output
};

const std::vector<Kind>& Kinds()
{
    // Built once on first use. Each writer produces the same bytes on every call, so the untagged
    // and tagged outputs of one case differ only by the tag.
    static const std::vector<Kind> kinds = {
        {"WAV, 8-bit mono, odd data size", OutputFormat::Wav,
            [](File& file) {
                // 1001 one-byte frames give an odd data size, which makes the tag writer add a pad
                // byte before its LIST chunk.
                return ThroughSink(WavSink(file), {11025, 1, 8}, 1001);
            }},
        {"WAV, 16-bit stereo", OutputFormat::Wav,
            [](File& file) {
                return ThroughSink(WavSink(file), {44100, 2, 16}, 1000);
            }},
        {"FLAC", OutputFormat::Flac,
            [](File& file) {
                return ThroughSink(FlacSink(file), {22050, 2, 16}, 5000);
            }},
        {"MP3 by LAME", OutputFormat::Mp3,
            [](File& file) {
                return ThroughSink(Mp3Sink(file), {22050, 1, 16}, 10000);
            }},
        {"MP3 copied", OutputFormat::Mp3,
            [](File& file) {
                // Copied MP3s are written as raw bytes rather than through an encoder, like a
                // stream that is passed through unchanged.
                const Bytes frames = Mp3Frames();
                return file.Write(frames.data(), frames.size());
            }},
        {"MP3 copied with tags of its own", OutputFormat::Mp3,
            [](File& file) {
                // The file starts with its own ID3v2.3 tag and ends with an ID3v1 tag, so the tag
                // writer has to handle tags that are already present at both ends.
                const Bytes bytes = test::Joined({Id3v23Tag(), Mp3Frames(), Id3v1Tag()});
                return file.Write(bytes.data(), bytes.size());
            }},
        {"AAC", OutputFormat::Aac,
            [](File& file) {
                // An ADTS stream made with default options; AAC outputs are expected to get no tag
                // at all.
                const Bytes adts = test::EncodeAdtsTone({}).stream;
                return file.Write(adts.data(), adts.size());
            }},
    };
    return kinds;
}

// The output written into a pending file in `folder`, tagged when `tags`
// are given, then linked at `name`; nothing when a step failed.
std::optional<Bytes> Output(const TempFolder& folder, const std::string& name, const Kind& kind,
    const std::optional<OutputTags>& tags)
{
    // The file stays unnamed while it is written and tagged, and gets its name only through
    // LinkAs. A failed create, write, tag or link all give nullopt.
    std::optional<PendingFile> pending = PendingFile::Create(folder.path());
    if (!pending || !kind.write(pending->file()))
        return std::nullopt;
    if (tags && !WriteOutputTags(pending->file(), kind.format, *tags))
        return std::nullopt;
    if (pending->LinkAs(folder / name) != PendingFile::LinkResult::Linked)
        return std::nullopt;
    // The bytes are read back through the linked name, so they show exactly what the pending file
    // held.
    pending->Discard();
    return test::ReadWholeFile(folder / name);
}

// The samples a file holds, by a decoder other than ours, or its data.
void ExpectSameSound(const Kind& kind, const Bytes& tagged, const Bytes& untagged)
{
    switch (kind.format) {
    case OutputFormat::Wav: {
        // The header first, its data size as written; the RIFF size covers
        // the LIST chunk, after the data and its pad byte.
        ASSERT_GT(tagged.size(), untagged.size());
        // Only the RIFF size at offset 4 may change: it must equal the whole tagged file less its
        // first 8 bytes. Every other untagged byte must appear unchanged at the start of the
        // tagged file.
        EXPECT_TRUE(std::equal(untagged.begin(), untagged.begin() + 4, tagged.begin()));
        EXPECT_EQ(test::U32At(tagged, 4), tagged.size() - 8);
        EXPECT_TRUE(std::equal(untagged.begin() + 8, untagged.end(), tagged.begin() + 8));
        // Reading the data size at offset 40 assumes the 44-byte canonical header. The untagged
        // file ends right after its data, with no pad byte, even when the size is odd.
        const std::uint32_t dataSize = test::U32At(tagged, 40);
        EXPECT_EQ(dataSize, untagged.size() - 44);
        std::size_t list = 44 + dataSize;
        // With 1001 data bytes, offset 1045 must be the zero pad byte, and the LIST chunk starts
        // at 1046.
        if (dataSize % 2 != 0) {
            EXPECT_EQ(tagged[list], 0);
            ++list;
        }
        // There must be room for the LIST id, its size and the INFO type before they are read.
        ASSERT_GE(tagged.size(), list + 12);
        EXPECT_EQ(std::string(tagged.begin() + list, tagged.begin() + list + 4), "LIST");
        // The LIST size runs to the end of the file, so the LIST chunk must be the last thing in
        // it.
        EXPECT_EQ(test::U32At(tagged, list + 4), tagged.size() - list - 8);
        EXPECT_EQ(std::string(tagged.begin() + list + 8, tagged.begin() + list + 12), "INFO");
        break;
    }
    case OutputFormat::Mp3: {
        // The tagged file must begin with an ID3v2 tag that holds more than a bare header.
        const std::size_t tag = Id3v2Size(tagged);
        ASSERT_GT(tag, 10u);
        EXPECT_EQ(tagged[3], 4); // ID3v2.4
        // Any ID3v2 tag the untagged file brought with it is skipped, and everything after it,
        // ID3v1 included, must match the tagged file after its new tag. So an existing tag is
        // replaced, not kept in front of the frames.
        const std::size_t ownTag = Id3v2Size(untagged);
        EXPECT_TRUE(std::equal(untagged.begin() + static_cast<std::ptrdiff_t>(ownTag),
            untagged.end(), tagged.begin() + static_cast<std::ptrdiff_t>(tag), tagged.end()));
        // Decoding with mpg123 before and after checks that the tag hides no frames from a
        // decoder.
        const auto before = test::DecodeMp3WithMpg123(untagged);
        const auto after = test::DecodeMp3WithMpg123(tagged);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(after->sampleCount, before->sampleCount);
        break;
    }
    case OutputFormat::Flac: {
        const auto before = test::DecodeFlac(untagged);
        const auto after = test::DecodeFlac(tagged);
        ASSERT_TRUE(before && after);
        EXPECT_EQ(after->totalSamples, before->totalSamples);
        EXPECT_TRUE(after->samples == before->samples);
        break;
    }
    case OutputFormat::Aac:
        // Tagging an AAC output must leave it byte for byte the same.
        EXPECT_TRUE(tagged == untagged); // no tag
        break;
    }
}

TEST(OutputTagsTest, EveryFormatCarriesItsTagsAndTheSameSound)
{
    const OutputTags tags = {"com.game.sfx.Jump", "intro.swf", "event 12 in sprite 3"};
    for (const Kind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        TempFolder folder;
        // Both outputs come from the same writer in one folder under two names; the plain one is
        // the baseline for the sound checks.
        const std::optional<Bytes> untagged = Output(folder, "plain", kind, std::nullopt);
        const std::optional<Bytes> tagged = Output(folder, "tagged", kind, tags);
        ASSERT_TRUE(untagged && tagged);
        ExpectSameSound(kind, *tagged, *untagged);

        // The tags are read from the named file through TagLib, apart from the writer under test.
        const std::optional<ReadBackTags> read =
            test::ReadOutputTags(folder / "tagged", kind.format);
        if (kind.format == OutputFormat::Aac) {
            EXPECT_FALSE(read);
            continue;
        }
        ASSERT_TRUE(read);
        ReadBackTags expected;
        expected.title = tags.title;
        expected.source = tags.source;
        expected.sound = tags.sound;
        if (kind.format == OutputFormat::Mp3)
            expected.id3v2Version = 4;
        // The artist from the file's own ID3v2.3 tag must come through into the new tag, and the
        // last 128 bytes, the ID3v1 tag, must be unchanged.
        if (std::string_view(kind.name) == "MP3 copied with tags of its own") {
            expected.artist = "Someone";
            // Its ID3v1 tag stays at the end.
            EXPECT_TRUE(std::equal(untagged->end() - 128, untagged->end(), tagged->end() - 128));
        }
        EXPECT_EQ(*read, expected);
    }
}

// No title without a link name; text that is not UTF-8 is made so, and a
// text too long is cut at a character's edge.
TEST(OutputTagsTest, TitlesAndOddTexts)
{
    // kMaxOutputTagText - 1 ASCII bytes plus a two-byte character give one byte over the limit.
    // The cut has to drop the whole character rather than keep half of it.
    const std::string longName = std::string(kMaxOutputTagText - 1, 'x') + "\xC3\xA9";
    const struct {
        const char* name;
        OutputTags tags;
        std::optional<std::string> title;
        std::string source;
    } cases[] = {
        {"no link name", {"", "intro.swf", "stream"}, std::nullopt, "intro.swf"},
        {"Latin-1 bytes", {"Caf\xE9", "b\xFFt.swf", "stream"}, "Caf\xEF\xBF\xBD",
            "b\xEF\xBF\xBDt.swf"},
        {"UTF-8 kept", {"\xE6\xB3\xA2", "intro.swf", "stream"}, "\xE6\xB3\xA2", "intro.swf"},
        {"cut before a character that does not fit", {longName, "intro.swf", "stream"},
            std::string(kMaxOutputTagText - 1, 'x'), "intro.swf"},
    };
    for (const auto& c : cases) {
        for (const Kind& kind : Kinds()) {
            // AAC carries no tags, and names containing "own" pick out the copied MP3 that has
            // tags of its own; both are skipped here.
            if (kind.format == OutputFormat::Aac ||
                std::string_view(kind.name).find("own") != std::string_view::npos)
                continue;
            SCOPED_TRACE(std::string(c.name) + ", " + kind.name);
            TempFolder folder;
            ASSERT_TRUE(Output(folder, "tagged", kind, c.tags));
            const std::optional<ReadBackTags> read =
                test::ReadOutputTags(folder / "tagged", kind.format);
            ASSERT_TRUE(read);
            // An empty link name must give no title at all, not an empty one. Bytes that are not
            // valid UTF-8 must read back as U+FFFD, encoded as EF BF BD.
            EXPECT_EQ(read->title, c.title);
            EXPECT_EQ(read->source, c.source);
            EXPECT_EQ(read->sound, "stream");
        }
    }
}

TEST(OutputTagsTest, AFileThatTakesNoWriteFails)
{
    TempFolder folder;
    {
        // The inner scope closes the writing handle before the file is read back and opened again.
        std::optional<File> file = File::CreateOrReplace(folder / "out.wav");
        ASSERT_TRUE(file && ThroughSink(WavSink(*file), {11025, 1, 16}, 100));
    }
    const Bytes before = test::ReadWholeFile(folder / "out.wav");
    // A handle opened only for reading makes every write fail.
    std::optional<File> readOnly = File::OpenForReading(folder / "out.wav");
    ASSERT_TRUE(readOnly);
    // A refused write must make WriteOutputTags return false, leave an error on the handle and
    // leave the file's bytes unchanged.
    EXPECT_FALSE(WriteOutputTags(*readOnly, OutputFormat::Wav, {"a", "b", "c"}));
    EXPECT_NE(readOnly->Error(), 0);
    EXPECT_EQ(test::ReadWholeFile(folder / "out.wav"), before);
}

} // namespace
} // namespace wavelory

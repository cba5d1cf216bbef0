/*
 * Tests WavReader against one file written by WavWriter and against files built byte by byte with
 * the Riff helper. The checks cover the reported format, data offset, data size and frame count,
 * and reads and seeks that move in whole frames. They also cover data sizes cut to what the file
 * holds, skipping of other chunks and their pad bytes, rejection of layouts the reader does not
 * take, and the cap on chunks walked. A final test applies single-byte mutations that must never
 * lead a read outside the file. One reader instance is reopened across cases, so each Open is
 * expected to replace whatever the previous one left.
 */
#include "core/codecs/WavReader.h"

#include "core/codecs/WavFile.h"
#include "core/codecs/WavWriter.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace wavelory {
namespace {

using test::AppendId;
using test::AppendU16;
using test::AppendU32;
using test::Bytes;

// A RIFF file built chunk by chunk, with any ids and sizes.
class Riff {
public:
    // The RIFF size field stays 4 whatever chunks follow. Every file the tests expect to open
    // therefore relies on the reader walking chunks past that size.
    explicit Riff(const char* riff = "RIFF", const char* wave = "WAVE")
    {
        AppendId(bytes_, riff);
        AppendU32(bytes_, 4);
        AppendId(bytes_, wave);
    }

    // A chunk whose size field says `declared` (the body length when not
    // given); an odd body gets its pad byte.
    Riff& Chunk(const char* id, const Bytes& body, std::optional<std::uint32_t> declared = {})
    {
        AppendId(bytes_, id);
        // The declared size never counts the pad byte, and a test can state a size larger than the
        // body, as the data and junk chunks below do, to probe the reader's bounds.
        AppendU32(bytes_, declared.value_or(static_cast<std::uint32_t>(body.size())));
        bytes_.insert(bytes_.end(), body.begin(), body.end());
        // An odd body is padded to an even length so the next chunk header starts on an even
        // offset, where the reader is expected to look for it.
        if (body.size() % 2 != 0)
            bytes_.push_back(0);
        return *this;
    }

    // Bytes with no chunk header, e.g. after a data chunk header.
    Riff& Raw(const Bytes& bytes)
    {
        bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
        return *this;
    }

    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
};

Bytes Fmt(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t align,
    std::uint16_t bits)
{
    Bytes body;
    AppendU16(body, tag);
    AppendU16(body, channels);
    AppendU32(body, rate);
    // The byte-rate field is rate times align, e.g. 44100 * 4 = 176400 for kStereo16.
    AppendU32(body, rate * align);
    AppendU16(body, align);
    AppendU16(body, bits);
    return body;
}

Bytes ExtensibleFmt(std::uint8_t subFormat)
{
    // A 40-byte body: the 16 plain bytes, the extension size, valid bits, channel mask and a
    // 16-byte sub-format. Its first byte is the code the tests vary; 1 is accepted and 3 rejected.
    Bytes body = Fmt(WavReader::kFormatExtensible, 2, 44100, 4, 16);
    AppendU16(body, 22); // extra bytes
    AppendU16(body, 16); // valid bits
    AppendU32(body, 3); // front left and right
    const Bytes guid = {subFormat, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA,
        0x00, 0x38, 0x9B, 0x71};
    body.insert(body.end(), guid.begin(), guid.end());
    return body;
}

// Block aligns 1 and 4: one byte per mono 8-bit frame, four per stereo 16-bit frame.
const Bytes kMono8 = Fmt(1, 1, 11025, 1, 8);
const Bytes kStereo16 = Fmt(1, 2, 44100, 4, 16);

class WavReaderTest : public testing::Test {
protected:
    // Every call overwrites the same in.wav and returns its path, so each case must be written
    // just before the Open that reads it.
    std::string Write(const Bytes& bytes) { return folder_.WriteFile("in.wav", bytes); }

    // Everything Read returns from the current position, `chunk` bytes at a time.
    static Bytes ReadAll(WavReader& reader, std::size_t chunk = 4096)
    {
        Bytes all;
        Bytes buffer(chunk);
        // Stops at the first empty or failed read. Read hands out whole frames only, so a chunk
        // smaller than the block alignment would end the loop at once with nothing.
        for (;;) {
            const std::optional<std::size_t> got = reader.Read(buffer.data(), buffer.size());
            if (!got || *got == 0)
                return all;
            all.insert(all.end(), buffer.begin(), buffer.begin() + *got);
        }
    }

    test::TempFolder folder_;
    WavReader reader_;
};

TEST_F(WavReaderTest, ReadsWhatTheWriterWrote)
{
    const std::string path = folder_ / "a.wav";
    {
        WavWriter writer;
        ASSERT_TRUE(writer.Open(path, true, 16, 22050));
        const std::int16_t left[] = {1, -2, 3, 0x7FFF, 5}, right[] = {10, 20, -30, 40, -32768};
        ASSERT_TRUE(writer.WriteSamples(left, right, 5));
    }
    ASSERT_TRUE(reader_.Open(path));
    EXPECT_EQ(reader_.Format(), MakeWavFormat(true, 16, 22050));
    // The writer's header takes 44 bytes; 5 stereo 16-bit frames make 20 data bytes.
    EXPECT_EQ(reader_.DataOffset(), 44u);
    EXPECT_EQ(reader_.DataSize(), 20u);
    EXPECT_EQ(reader_.FrameCount(), 5u);

    const Bytes file = test::ReadWholeFile(path);
    const Bytes data(file.begin() + 44, file.end());
    std::uint8_t buffer[7];
    EXPECT_EQ(reader_.Read(buffer, 3), 0u); // less than a frame
    EXPECT_EQ(reader_.Read(buffer, sizeof buffer), 4u); // whole frames only
    EXPECT_EQ(Bytes(buffer, buffer + 4), Bytes(data.begin(), data.begin() + 4));
    EXPECT_EQ(reader_.FramePosition(), 1u);
    EXPECT_EQ(ReadAll(reader_), Bytes(data.begin() + 4, data.end()));
    EXPECT_EQ(reader_.FramePosition(), 5u);

    // Frame 3 starts at data byte 12; with 5-byte requests each read returns a single 4-byte
    // frame.
    ASSERT_TRUE(reader_.SeekToFrame(3));
    EXPECT_EQ(ReadAll(reader_, 5), Bytes(data.begin() + 12, data.end()));
    // Frame 5 is the end and still a valid seek; frame 6 fails and leaves the position at 5.
    EXPECT_TRUE(reader_.SeekToFrame(5));
    EXPECT_EQ(reader_.Read(buffer, sizeof buffer), 0u);
    EXPECT_FALSE(reader_.SeekToFrame(6));
    EXPECT_EQ(reader_.FramePosition(), 5u);
    ASSERT_TRUE(reader_.SeekToFrame(0));
    EXPECT_EQ(ReadAll(reader_), data);

    reader_.Close();
    EXPECT_FALSE(reader_.IsOpen());
    // After Close, Read reports failure with nullopt rather than returning 0.
    EXPECT_EQ(reader_.Read(buffer, sizeof buffer), std::nullopt);
}

TEST_F(WavReaderTest, UnfinishedFileReadsNoMoreThanItHolds)
{
    // The placeholder data size is 4.
    struct Case {
        std::size_t appended;
        std::uint64_t dataSize;
    };
    // The expected size is the smaller of the placeholder 4 and the bytes appended: 3 appended
    // gives size 3 and one 2-byte frame, while 10 appended still gives 4.
    for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{3, 3}, Case{10, 4}}) {
        SCOPED_TRACE(c.appended);
        const std::string path = folder_ / "unfinished.wav";
        {
            std::optional<File> file = CreateWavFile(path, false, 16, 22050);
            ASSERT_TRUE(file);
            const Bytes data(c.appended, 0x55);
            ASSERT_TRUE(file->Write(data.data(), data.size()));
        }
        ASSERT_TRUE(reader_.Open(path));
        EXPECT_EQ(reader_.DataSize(), c.dataSize);
        EXPECT_EQ(reader_.FrameCount(), c.dataSize / 2);
        // Only whole frames are read, so a data size of 3 yields 2 bytes.
        EXPECT_EQ(ReadAll(reader_), Bytes(c.dataSize / 2 * 2, 0x55));
    }
}

TEST_F(WavReaderTest, DataSizeIsCutToTheFile)
{
    struct Case {
        Bytes fmt;
        std::uint64_t frameCount;
    };
    // The data chunk claims 1000 bytes but only 5 follow. Mono 8-bit gives 5 one-byte frames; mono
    // 16-bit gives 2 two-byte frames and leaves the fifth byte unread.
    for (const Case& c : {Case{kMono8, 5}, Case{Fmt(1, 1, 22050, 2, 16), 2}}) {
        SCOPED_TRACE(c.frameCount);
        const Bytes samples = {1, 2, 3, 4, 5};
        ASSERT_TRUE(reader_.Open(
            Write(Riff().Chunk("fmt ", c.fmt).Chunk("data", {}, 1000).Raw(samples).bytes())));
        EXPECT_EQ(reader_.DataSize(), 5u);
        EXPECT_EQ(reader_.FrameCount(), c.frameCount);
        const std::size_t whole = c.frameCount * reader_.Format().blockAlign;
        EXPECT_EQ(ReadAll(reader_), Bytes(samples.begin(), samples.begin() + whole));
    }
}

TEST_F(WavReaderTest, SkipsOtherChunksAndTheirPadBytes)
{
    Bytes fmt = kStereo16;
    AppendU16(fmt, 0); // an 18-byte "fmt " with an empty extension
    const Bytes samples = {1, 2, 3, 4, 5, 6, 7, 8};
    const Bytes file = Riff()
                           .Chunk("LIST", {'I', 'N', 'F', 'O', 'x'})
                           .Chunk("fmt ", fmt)
                           .Chunk("junk", {9, 9, 9})
                           .Chunk("data", samples)
                           .Chunk("data", {7, 7, 7, 7}) // only the first counts
                           .bytes();
    ASSERT_TRUE(reader_.Open(Write(file)));
    EXPECT_EQ(reader_.Format(), MakeWavFormat(true, 16, 44100));
    // The RIFF header takes 12 bytes, then each chunk takes its 8-byte header and body, with a pad
    // byte after the odd LIST and junk bodies: 12 + 14 + 26 + 12 + 8 = 72.
    EXPECT_EQ(reader_.DataOffset(), 12u + (8 + 5 + 1) + (8 + 18) + (8 + 3 + 1) + 8);
    EXPECT_EQ(reader_.DataSize(), 8u);
    EXPECT_EQ(ReadAll(reader_), samples);
}

TEST_F(WavReaderTest, AcceptsDataBeforeFormatAndExtensiblePcm)
{
    ASSERT_TRUE(
        reader_.Open(Write(Riff().Chunk("data", {1, 2, 3, 4}).Chunk("fmt ", kStereo16).bytes())));
    // The data body starts right after the 12-byte RIFF header and its own 8-byte header, at 20,
    // even though fmt comes later.
    EXPECT_EQ(reader_.DataOffset(), 20u);
    EXPECT_EQ(reader_.FrameCount(), 1u);

    ASSERT_TRUE(reader_.Open(
        Write(Riff().Chunk("fmt ", ExtensibleFmt(1)).Chunk("data", {1, 2, 3, 4}).bytes())));
    // The extensible tag is reported as it stands, not replaced by the plain PCM tag.
    EXPECT_EQ(reader_.Format().formatTag, WavReader::kFormatExtensible);
    EXPECT_EQ(reader_.Format().channels, 2u);
    EXPECT_EQ(reader_.FrameCount(), 1u);
}

TEST_F(WavReaderTest, RejectsTruncatedHeaders)
{
    const Bytes whole = Riff().Chunk("fmt ", kStereo16).Chunk("data", {1, 2, 3, 4}).bytes();
    // The whole file is 48 bytes. Any cut inside the first 44, which hold every header up to the
    // data chunk's size, must fail and leave the reader closed.
    for (std::size_t length = 0; length < 44; ++length) {
        SCOPED_TRACE(length);
        EXPECT_FALSE(reader_.Open(Write(Bytes(whole.begin(), whole.begin() + length))));
        EXPECT_FALSE(reader_.IsOpen());
    }
    // A cut right after the data header opens with no data: the declared 4 bytes are cut to the 0
    // present.
    ASSERT_TRUE(reader_.Open(Write(Bytes(whole.begin(), whole.begin() + 44))));
    EXPECT_EQ(reader_.DataSize(), 0u);
}

TEST_F(WavReaderTest, RejectsWhatItCannotRead)
{
    const Bytes data = {1, 2, 3, 4};
    Bytes shortFmt = kStereo16;
    // 14 bytes drop the bits-per-sample field.
    shortFmt.resize(14);
    Bytes extensibleWithoutExtension = ExtensibleFmt(1);
    // 16 bytes keep the extensible tag but drop the extension that holds the sub-format.
    extensibleWithoutExtension.resize(16);
    struct Case {
        const char* name;
        Bytes file;
    };
    // Each case breaks one thing in an otherwise accepted file: an id, a missing chunk, a non-PCM
    // tag, or a channel count, rate, depth or alignment the reader does not take. For example,
    // align 2 is wrong where 2 channels of 16 bits need 4. The last case declares a
    // 0xFFFFFFFF-byte junk chunk, so skipping it passes the end of the file before fmt is seen.
    const Case cases[] = {
        {"RIFX", Riff("RIFX").Chunk("fmt ", kStereo16).Chunk("data", data).bytes()},
        {"AVI", Riff("RIFF", "AVI ").Chunk("fmt ", kStereo16).Chunk("data", data).bytes()},
        {"no fmt", Riff().Chunk("data", data).bytes()},
        {"no data", Riff().Chunk("fmt ", kStereo16).bytes()},
        {"fmt too short", Riff().Chunk("fmt ", shortFmt).Chunk("data", data).bytes()},
        {"float", Riff().Chunk("fmt ", Fmt(3, 2, 44100, 8, 32)).Chunk("data", data).bytes()},
        {"adpcm", Riff().Chunk("fmt ", Fmt(2, 2, 44100, 4, 16)).Chunk("data", data).bytes()},
        {"extensible float", Riff().Chunk("fmt ", ExtensibleFmt(3)).Chunk("data", data).bytes()},
        {"extensible, 16 bytes",
            Riff().Chunk("fmt ", extensibleWithoutExtension).Chunk("data", data).bytes()},
        {"0 channels", Riff().Chunk("fmt ", Fmt(1, 0, 44100, 0, 16)).Chunk("data", data).bytes()},
        {"3 channels", Riff().Chunk("fmt ", Fmt(1, 3, 44100, 6, 16)).Chunk("data", data).bytes()},
        {"rate 0", Riff().Chunk("fmt ", Fmt(1, 2, 0, 4, 16)).Chunk("data", data).bytes()},
        {"4 bits", Riff().Chunk("fmt ", Fmt(1, 1, 44100, 0, 4)).Chunk("data", data).bytes()},
        {"24 bits", Riff().Chunk("fmt ", Fmt(1, 1, 44100, 3, 24)).Chunk("data", data).bytes()},
        {"align 0", Riff().Chunk("fmt ", Fmt(1, 2, 44100, 0, 16)).Chunk("data", data).bytes()},
        {"align 2 for 4",
            Riff().Chunk("fmt ", Fmt(1, 2, 44100, 2, 16)).Chunk("data", data).bytes()},
        {"chunk past the end hides fmt",
            Riff()
                .Chunk("junk", {}, 0xFFFFFFFF)
                .Chunk("fmt ", kStereo16)
                .Chunk("data", data)
                .bytes()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(reader_.Open(Write(c.file)));
        EXPECT_FALSE(reader_.IsOpen());
    }
    // A path with no file behind it fails the same way.
    EXPECT_FALSE(reader_.Open(folder_ / "missing.wav"));
}

TEST_F(WavReaderTest, WalksAtMostMaxChunks)
{
    // With fmt and data the walk meets junk + 2 chunks: kMaxChunks of them still open, one more
    // does not.
    for (unsigned junk : {WavReader::kMaxChunks - 2, WavReader::kMaxChunks - 1}) {
        SCOPED_TRACE(junk);
        Riff riff;
        for (unsigned i = 0; i < junk; ++i)
            riff.Chunk("junk", {});
        riff.Chunk("fmt ", kMono8).Chunk("data", {1});
        EXPECT_EQ(reader_.Open(Write(riff.bytes())), junk + 2 <= WavReader::kMaxChunks);
    }
}

// Every byte of a small valid file set to a few values: whatever opens
// must describe data inside the file and read exactly that.
TEST_F(WavReaderTest, StaysInsideMutatedFiles)
{
    const Bytes valid = Riff()
                            .Chunk("LIST", {1, 2, 3})
                            .Chunk("fmt ", kStereo16)
                            .Chunk("data", {1, 2, 3, 4, 5, 6, 7, 8})
                            .bytes();
    // The valid file is 64 bytes, and each byte is tried with six values, 384 files in all.
    for (std::size_t at = 0; at < valid.size(); ++at) {
        for (std::uint8_t value : {0x00, 0x01, 0x02, 0x10, 0x7F, 0xFF}) {
            Bytes file = valid;
            file[at] = value;
            if (!reader_.Open(Write(file)))
                continue;
            SCOPED_TRACE(testing::Message() << at << " " << int{value});
            // Whatever header values the mutation left, the reported data must lie inside the file
            // and its whole frames inside the data.
            EXPECT_LE(reader_.DataOffset() + reader_.DataSize(), file.size());
            const std::uint64_t frameBytes = reader_.FrameCount() * reader_.Format().blockAlign;
            EXPECT_LE(frameBytes, reader_.DataSize());
            // Reading in 5-byte requests must return exactly the whole-frame bytes starting at the
            // data offset, no more.
            const Bytes read = ReadAll(reader_, 5);
            EXPECT_EQ(read,
                Bytes(file.begin() + static_cast<std::ptrdiff_t>(reader_.DataOffset()),
                    file.begin() + static_cast<std::ptrdiff_t>(reader_.DataOffset() + frameBytes)));
        }
    }
}

} // namespace
} // namespace wavelory

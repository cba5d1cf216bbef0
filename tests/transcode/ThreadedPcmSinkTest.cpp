#include "core/transcode/ThreadedPcmSink.h"

#include "core/common/File.h"
#include "core/transcode/FlacSink.h"
#include "core/transcode/Mp3Sink.h"
#include "core/transcode/WavSink.h"
#include "tests/support/AudioFixtures.h"
#include "tests/support/LittleEndian.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <thread>

namespace wavelory {
namespace {

using test::Bytes;

enum class Kind { Wav, Flac, Mp3 };

std::unique_ptr<PcmSink> SinkOf(Kind kind, File& file)
{
    switch (kind) {
    case Kind::Wav:
        return std::make_unique<WavSink>(file);
    case Kind::Flac:
        return std::make_unique<FlacSink>(file);
    case Kind::Mp3:
        break;
    }
    return std::make_unique<Mp3Sink>(file);
}

// A second and a half of sines of `format`, an odd number of frames.
Bytes PcmOf(const PcmFormat& format)
{
    const std::size_t frames = format.sampleRate * 3 / 2 + 7;
    const std::vector<std::int16_t> samples = test::Sines(
        frames, static_cast<int>(format.channels), static_cast<int>(format.sampleRate), {440, 660});
    Bytes bytes;
    for (const std::int16_t sample : samples) {
        if (format.bitsPerSample == 8)
            bytes.push_back(static_cast<std::uint8_t>((sample >> 8) + 128));
        else
            test::AppendU16(bytes, static_cast<std::uint16_t>(sample));
    }
    return bytes;
}

struct Made {
    bool finished = false;
    WrittenSound written;
    Bytes file;
};

// `pcm` through a sink of `kind` into a file, `pieceFrames` frames a Write;
// behind a ThreadedPcmSink of `blocks` blocks of `blockBytes` unless
// `blocks` is 0.
Made Make(Kind kind, const PcmFormat& format, const Bytes& pcm, std::size_t pieceFrames,
    std::size_t blockBytes, std::size_t blocks)
{
    test::TempFolder folder;
    const std::string path = folder / "out";
    std::optional<File> file = File::CreateOrReplace(path);
    EXPECT_TRUE(file);
    Made made;
    {
        std::unique_ptr<PcmSink> sink = SinkOf(kind, *file);
        if (blocks != 0)
            sink = std::make_unique<ThreadedPcmSink>(std::move(sink), blockBytes, blocks);
        bool ok = sink->Begin(format);
        const std::size_t step = pieceFrames * format.FrameBytes();
        for (std::size_t at = 0; ok && at < pcm.size(); at += step)
            ok = sink->Write({pcm.data() + at, std::min(step, pcm.size() - at)});
        made.finished = sink->Finish() && ok;
        made.written = sink->Written();
    }
    file->Close();
    made.file = test::ReadWholeFile(path);
    return made;
}

// Whatever the blocks and however the frames come, the sink behind the
// thread gets the same samples in the same order and writes the same file:
// blocks of other sizes than a frame's multiple are cut to whole frames,
// writes larger than a block are split, and the last partial block is
// handed on at Finish.
TEST(ThreadedPcmSinkTest, WritesTheSameFileAsItsSinkAlone)
{
    const struct {
        Kind kind;
        PcmFormat format;
        std::size_t pieceFrames;
        std::size_t blockBytes;
        std::size_t blocks;
    } cases[] = {
        {Kind::Mp3, {44100, 2, 16}, 1024, ThreadedPcmSink::kBlockBytes, ThreadedPcmSink::kBlocks},
        {Kind::Mp3, {22050, 1, 16}, 1, ThreadedPcmSink::kBlockBytes, ThreadedPcmSink::kBlocks},
        {Kind::Mp3, {11025, 2, 8}, 1000, 1000, 2},
        {Kind::Mp3, {48000, 6, 16}, 700, 1000, 3}, // 996-byte blocks
        {Kind::Mp3, {44100, 2, 16}, 1152, 1, 1}, // a frame a block
        {Kind::Wav, {44100, 2, 16}, 1152, 4096, 1},
        {Kind::Wav, {8000, 1, 8}, 333, 100, 4},
        {Kind::Flac, {8000, 3, 16}, 100, 5000, 2}, // 4998-byte blocks
        {Kind::Flac, {44100, 2, 16}, 40000, ThreadedPcmSink::kBlockBytes, ThreadedPcmSink::kBlocks},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
            << static_cast<int>(c.kind) << " " << c.format.sampleRate << " Hz, "
            << c.format.channels << " x " << c.format.bitsPerSample << ", " << c.pieceFrames
            << " frames a write, " << c.blocks << " x " << c.blockBytes);
        const Bytes pcm = PcmOf(c.format);
        const Made alone = Make(c.kind, c.format, pcm, c.pieceFrames, 0, 0);
        const Made threaded = Make(c.kind, c.format, pcm, c.pieceFrames, c.blockBytes, c.blocks);
        ASSERT_TRUE(alone.finished);
        EXPECT_TRUE(threaded.finished);
        EXPECT_GT(alone.file.size(), 1000u);
        EXPECT_TRUE(threaded.file == alone.file);
        EXPECT_EQ(threaded.written.format, alone.written.format);
        EXPECT_EQ(threaded.written.sampleRate, alone.written.sampleRate);
        EXPECT_EQ(threaded.written.channels, alone.written.channels);
        EXPECT_EQ(threaded.written.frames, alone.written.frames);
    }
}

// What a test sink went through; kept by the test, since the sink goes with
// the ThreadedPcmSink that owns it.
struct Log {
    std::vector<std::string> calls;
    std::set<std::thread::id> threads;
    Bytes bytes;
};

// Fails its Begin, or the Write numbered `failingWrite` (from 0) and every
// one after it, as a sink whose file fails does.
class RecordingSink final : public PcmSink {
public:
    static constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();

    RecordingSink(Log& log, bool beginOk = true, std::size_t failingWrite = kNever)
        : log_(log)
        , beginOk_(beginOk)
        , failingWrite_(failingWrite)
    {
    }
    ~RecordingSink() override { log_.calls.push_back("gone"); }

    bool Begin(const PcmFormat&) override
    {
        Note("begin");
        running_ = beginOk_;
        return running_;
    }
    bool Write(std::span<const std::uint8_t> frames) override
    {
        Note("write");
        if (!running_ || writes_++ >= failingWrite_)
            return running_ = false;
        log_.bytes.insert(log_.bytes.end(), frames.begin(), frames.end());
        return true;
    }
    bool Finish() override
    {
        Note("finish");
        const bool finished = running_;
        running_ = false;
        return finished;
    }
    WrittenSound Written() const override
    {
        WrittenSound written;
        written.frames = log_.bytes.size() / 4;
        return written;
    }

private:
    void Note(const char* call)
    {
        log_.calls.push_back(call);
        log_.threads.insert(std::this_thread::get_id());
    }

    Log& log_;
    bool beginOk_;
    std::size_t failingWrite_;
    std::size_t writes_ = 0;
    bool running_ = false;
};

constexpr PcmFormat kStereo{44100, 2, 16};

// Begin, every Write and Finish reach the sink on one thread that is not
// the caller's; the bytes arrive whole, and Written is the sink's once
// Finish has returned.
TEST(ThreadedPcmSinkTest, CallsItsSinkInOrderOnAThreadOfItsOwn)
{
    Log log;
    const Bytes pcm = test::Pattern(4 * 1000, 5);
    {
        ThreadedPcmSink sink(std::make_unique<RecordingSink>(log), 1024, 2);
        ASSERT_TRUE(sink.Begin(kStereo));
        EXPECT_FALSE(sink.Begin(kStereo));
        for (std::size_t at = 0; at < pcm.size(); at += 4 * 90)
            ASSERT_TRUE(
                sink.Write({pcm.data() + at, std::min<std::size_t>(4 * 90, pcm.size() - at)}));
        ASSERT_TRUE(sink.Finish());
        EXPECT_EQ(sink.Written().frames, 1000u);
        EXPECT_FALSE(sink.Write({pcm.data(), 4}));
        EXPECT_FALSE(sink.Finish());
    }
    EXPECT_EQ(log.bytes, pcm);
    ASSERT_GE(log.calls.size(), 3u);
    EXPECT_EQ(log.calls.front(), "begin");
    EXPECT_EQ(log.calls[log.calls.size() - 4], "finish");
    EXPECT_EQ(log.calls.back(), "gone");
    // The calls after Finish went straight to the sink, the thread being gone.
    ASSERT_EQ(log.threads.size(), 2u);
    EXPECT_TRUE(log.threads.count(std::this_thread::get_id()) == 1);
}

// A failing sink fails a Write from the one that handed over the block it
// failed on to the one that finds every block queued behind that block,
// and every Write after that, and Finish; its Finish is still called once, so that it lets go of
// what it holds. A sink that refuses to begin fails Begin itself.
TEST(ThreadedPcmSinkTest, ASinkThatFailsFailsWriteAndFinish)
{
    constexpr std::size_t kBlocks = 2;
    constexpr std::size_t kBlockBytes = 400; // one Write a block
    const struct {
        bool beginOk;
        std::size_t failingWrite;
    } cases[] = {{false, RecordingSink::kNever}, {true, 0}, {true, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.beginOk << " " << c.failingWrite);
        Log log;
        {
            ThreadedPcmSink sink(std::make_unique<RecordingSink>(log, c.beginOk, c.failingWrite),
                kBlockBytes, kBlocks);
            EXPECT_EQ(sink.Begin(kStereo), c.beginOk);
            const Bytes block = test::Pattern(kBlockBytes, 9);
            std::size_t firstFailed = 0;
            while (firstFailed < 100 && sink.Write(block))
                ++firstFailed;
            if (c.beginOk) {
                EXPECT_GE(firstFailed, c.failingWrite);
                EXPECT_LE(firstFailed, c.failingWrite + kBlocks);
            } else {
                EXPECT_EQ(firstFailed, 0u);
            }
            EXPECT_FALSE(sink.Write(block));
            EXPECT_FALSE(sink.Finish());
        }
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "finish"), 1);
        EXPECT_EQ(log.calls.back(), "gone");
    }
}

// Destroyed without Finish, with blocks still queued or none ever written,
// or before Begin, the sink stops its thread and lets its sink go
// unfinished; LAME's too.
TEST(ThreadedPcmSinkTest, StopsWithoutFinish)
{
    for (const std::size_t writes : {0, 1, 50}) {
        SCOPED_TRACE(writes);
        Log log;
        {
            ThreadedPcmSink sink(std::make_unique<RecordingSink>(log), 256, 3);
            ASSERT_TRUE(sink.Begin(kStereo));
            const Bytes block = test::Pattern(256, 3);
            for (std::size_t i = 0; i < writes; ++i)
                ASSERT_TRUE(sink.Write(block));
        }
        EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "finish"), 0);
        EXPECT_EQ(log.calls.back(), "gone");
    }
    {
        Log log;
        {
            ThreadedPcmSink sink(std::make_unique<RecordingSink>(log));
        }
        EXPECT_EQ(log.calls, std::vector<std::string>{"gone"});
    }
    test::TempFolder folder;
    std::optional<File> file = File::CreateOrReplace(folder / "out.mp3");
    ASSERT_TRUE(file);
    const Bytes pcm = PcmOf(kStereo);
    ThreadedPcmSink sink(std::make_unique<Mp3Sink>(*file), 1024, 2);
    ASSERT_TRUE(sink.Begin(kStereo));
    EXPECT_TRUE(sink.Write(pcm));
}

} // namespace
} // namespace wavelory

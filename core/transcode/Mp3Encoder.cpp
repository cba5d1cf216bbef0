/*
 * Drives LAME into one of three sinks: a file it creates, a caller's file, or a memory vector.
 * Start makes the LAME context for every Open. InitParams reserves a zeroed place for the Info
 * frame when one is asked for. EncodeInterleaved feeds LAME in bounded chunks, and LAME's output
 * gathers in buffer_ until WritePending writes it while counting bytes and the audio CRC. Close
 * flushes LAME, keeps the sample counts, and writes the finished Info frame over its reserved
 * place before the context is freed.
 */
#include "core/transcode/Mp3Encoder.h"

#include "core/common/FileSystem.h"
#include "core/transcode/Mp3InfoFrame.h"

#include <algorithm>
#include <lame/lame.h>
#include <utility>

namespace wavelory {
namespace {

// LAME's worst case is 1.25 samples + 7200 bytes of output per call; keep
// each call well inside the output buffer whatever the caller passes.
constexpr std::size_t kMaxSamplesPerCall = 65536;
// The largest chunk's worst case fits the buffer: 65536 * 5 / 4 + 7200 = 89120 bytes, within
// 147456.
static_assert(kMaxSamplesPerCall * 5 / 4 + 7200 <= Mp3Encoder::kOutputBufferSize);

constexpr std::size_t WorstCase(std::size_t samples)
{
    return samples * 5 / 4 + 7200;
}

} // namespace

Mp3Encoder::Mp3Encoder()
    : buffer_(new std::uint8_t[kOutputBufferSize])
{
}

Mp3Encoder::~Mp3Encoder()
{
    Close();
}

bool Mp3Encoder::Open(const std::string& path)
{
    Close();
    std::optional<File> file = File::CreateNew(path);
    if (!file)
        return false;
    ownFile_ = std::move(*file);
    output_ = &ownFile_;
    if (Start())
        return true;
    // Start has already closed the new file by now, so removing it leaves nothing of this call
    // behind.
    files::Remove(path); // the file made here, and nobody else's
    return false;
}

bool Mp3Encoder::Open(File& output)
{
    Close();
    output_ = &output;
    return Start();
}

bool Mp3Encoder::Open(std::vector<std::uint8_t>& memory)
{
    Close();
    memory_ = &memory;
    return Start();
}

bool Mp3Encoder::Start()
{
    // These are reset so that a reopened encoder does not carry the counts or CRC of the previous
    // stream.
    pending_ = 0;
    writeFailed_ = false;
    written_ = 0;
    musicCrc_ = 0;
    context_ = lame_init();
    // Clearing the sinks makes IsOpen false, and a later Close then returns true at once.
    if (!context_) {
        ownFile_.Close();
        output_ = nullptr;
        memory_ = nullptr;
        return false;
    }
    // No tag is ever set, but make sure LAME writes none of its own accord.
    lame_set_write_id3tag_automatic(context_, 0);
    return true;
}

int Mp3Encoder::SetChannels(int channels)
{
    // A count outside the range is brought to the nearer limit: 0 becomes 1 and 5 becomes 2.
    return context_ ? lame_set_num_channels(context_, std::clamp(channels, 1, 2)) : -1;
}

int Mp3Encoder::SetInputRate(int rate)
{
    return context_ ? lame_set_in_samplerate(context_, rate) : -1;
}

int Mp3Encoder::SetBitrate(int kbps)
{
    if (!context_)
        return -1;
    lame_set_brate(context_, std::clamp(kbps, 8, 320));
    // The VBR minimum is set to the value LAME kept, not to the argument, so 400 is first clamped
    // to 320. The result returned is that of the minimum's setter.
    return lame_set_VBR_min_bitrate_kbps(context_, lame_get_brate(context_));
}

int Mp3Encoder::SetOutputRate(int rate)
{
    return context_ ? lame_set_out_samplerate(context_, rate) : -1;
}

int Mp3Encoder::SetMode(int mode)
{
    if (!context_)
        return -1;
    if (mode != STEREO && mode != JOINT_STEREO && mode != MONO)
        mode = STEREO;
    return lame_set_mode(context_, static_cast<MPEG_mode>(mode));
}

int Mp3Encoder::SetWriteInfoFrame(bool write)
{
    // LAME writes its own only when a frame at the stream's bitrate holds
    // it, which the low bitrates of small rates never do: the encoder writes
    // one of its own, at a bitrate that holds it.
    infoFrame_ = write;
    // LAME's own tag is always turned off here. infoFrame_ only says whether this class writes one
    // itself.
    return context_ ? lame_set_bWriteVbrTag(context_, 0) : -1;
}

bool Mp3Encoder::InitParams()
{
    if (!context_ || lame_init_params(context_) == -1)
        return false;
    if (!infoFrame_)
        return true;
    // The Info frame's place, written over once the stream is complete.
    const std::optional<std::uint64_t> start =
        output_ && !memory_ ? output_->Position() : std::nullopt;
    infoFrameSize_ = Mp3InfoFrameSize(
        static_cast<std::uint32_t>(GetOutputRate()), lame_get_num_channels(context_) == 1);
    // A size of 0 means no frame size suits this output rate and channel count, so the parameters
    // are refused.
    if (!start || infoFrameSize_ == 0 || !MakeRoom(infoFrameSize_))
        return false;
    startOffset_ = *start;
    // The zeroed placeholder goes into the gathered output ahead of LAME's first frame, so it
    // lands at startOffset_.
    std::fill_n(buffer_.get() + pending_, infoFrameSize_, 0);
    pending_ += infoFrameSize_;
    return true;
}

bool Mp3Encoder::WriteInfoFrame()
{
    Mp3InfoFacts facts;
    facts.sampleRate = static_cast<std::uint32_t>(GetOutputRate());
    facts.mono = lame_get_num_channels(context_) == 1;
    facts.kbps = lame_get_brate(context_);
    facts.lowpassHz = std::max(lame_get_lowpassfreq(context_), 0);
    facts.frames = static_cast<std::uint32_t>(std::max(lame_get_frameNum(context_), 0));
    facts.bytes = written_;
    facts.delay = static_cast<unsigned>(std::max(lame_get_encoder_delay(context_), 0));
    facts.padding = static_cast<unsigned>(std::max(lame_get_encoder_padding(context_), 0));
    facts.musicCrc = musicCrc_;
    const std::vector<std::uint8_t> frame = MakeMp3InfoFrame(facts);
    // The frame is written only if it is exactly the reserved size, so it never runs into the
    // audio frames after it.
    return frame.size() == infoFrameSize_ &&
        output_->WriteAt(startOffset_, frame.data(), frame.size());
}

bool Mp3Encoder::WritePending()
{
    // After a failed write nothing more is written or counted, but pending_ is still cleared so
    // the buffer can be reused.
    if (pending_ > 0 && !writeFailed_) {
        if (memory_)
            memory_->insert(memory_->end(), buffer_.get(), buffer_.get() + pending_);
        else
            writeFailed_ = !output_->Write(buffer_.get(), pending_);
        if (infoFrame_) {
            // The music CRC covers the audio frames, not the Info frame.
            const std::size_t skip = static_cast<std::size_t>(std::min<std::uint64_t>(
                infoFrameSize_ - std::min<std::uint64_t>(written_, infoFrameSize_), pending_));
            musicCrc_ = LameCrc16(musicCrc_, std::span(buffer_.get() + skip, pending_ - skip));
        }
        written_ += pending_;
    }
    pending_ = 0;
    return !writeFailed_;
}

bool Mp3Encoder::MakeRoom(std::size_t bytes)
{
    // The gathered bytes are written only when the free space is short, so writes stay large.
    if (kOutputBufferSize - pending_ < bytes)
        WritePending();
    return !writeFailed_;
}

bool Mp3Encoder::Take(int bytes)
{
    // A negative result is LAME's error code, and nothing is added to the gathered bytes.
    if (bytes < 0)
        return false;
    pending_ += static_cast<std::size_t>(bytes);
    return true;
}

bool Mp3Encoder::EncodeInterleaved(const std::int16_t* frames, std::size_t count)
{
    if (!context_ || !IsOpen())
        return false;
    // LAME's interleaved call always reads two channels; one channel is a
    // left buffer on its own.
    const bool mono = lame_get_num_channels(context_) == 1;
    while (count > 0) {
        const std::size_t samples = std::min(count, kMaxSamplesPerCall);
        // Room for the worst case means LAME never runs out of output space mid-call; 65536
        // samples need 89120 bytes.
        if (!MakeRoom(WorstCase(samples)))
            return false;
        auto* out = buffer_.get() + pending_;
        const int room = static_cast<int>(kOutputBufferSize - pending_);
        // LAME only reads the samples; its prototype lacks the const.
        const int bytes = mono
            ? lame_encode_buffer(context_, frames, nullptr, static_cast<int>(samples), out, room)
            : lame_encode_buffer_interleaved(context_, const_cast<std::int16_t*>(frames),
                  static_cast<int>(samples), out, room);
        if (!Take(bytes))
            return false;
        // Interleaved stereo input holds two values per frame, so the pointer moves by twice the
        // frame count.
        frames += samples * (mono ? 1 : 2);
        count -= samples;
    }
    return !writeFailed_;
}

bool Mp3Encoder::Close()
{
    // With nothing open there is nothing to flush, so a Close after a failed Open, or a second
    // Close, returns true.
    if (!context_ && !output_ && !memory_)
        return true;
    // If the file was closed under the encoder, no flush is attempted, but the LAME context is
    // still read and freed.
    bool ok = IsOpen();
    if (context_) {
        if (ok) {
            // Writing first empties the buffer, so the flush has all of it to write into.
            WritePending();
            ok = Take(lame_encode_flush(context_, buffer_.get() + pending_,
                static_cast<int>(kOutputBufferSize - pending_)));
            ok = WritePending() && ok;
        }
        // For example, 100 frames of 1152 samples give 115200 encoded samples.
        encodedSamples_ = std::uint64_t(std::max(lame_get_frameNum(context_), 0)) *
            std::uint64_t(std::max(lame_get_framesize(context_), 0));
        gaplessSamples_ = encodedSamples_;
        delay_ = static_cast<unsigned>(std::max(lame_get_encoder_delay(context_), 0));
        padding_ = static_cast<unsigned>(std::max(lame_get_encoder_padding(context_), 0));
        // This runs after the last WritePending, so written_ and musicCrc_ cover every audio
        // frame.
        if (infoFrame_) {
            ok = ok && WriteInfoFrame();
            const std::uint64_t trimmed = std::uint64_t{delay_} + padding_;
            // With delay 576 and padding 1200, 115200 becomes 113424. The min keeps the
            // subtraction from wrapping when the trim exceeds the count.
            gaplessSamples_ = encodedSamples_ - std::min(trimmed, encodedSamples_);
        }
        // From here the getters return 0, and only the counts kept above remain.
        lame_close(context_);
        context_ = nullptr;
    }
    ok = ok && !writeFailed_;
    ownFile_.Close();
    output_ = nullptr;
    memory_ = nullptr;
    return ok;
}

int Mp3Encoder::GetChannels() const
{
    return context_ ? lame_get_num_channels(context_) : 0;
}

int Mp3Encoder::GetBitrate() const
{
    return context_ ? lame_get_brate(context_) : 0;
}

int Mp3Encoder::GetMinimumVbrBitrate() const
{
    return context_ ? lame_get_VBR_min_bitrate_kbps(context_) : 0;
}

int Mp3Encoder::GetMode() const
{
    return context_ ? static_cast<int>(lame_get_mode(context_)) : 0;
}

int Mp3Encoder::GetLowpassHz() const
{
    return context_ ? std::max(lame_get_lowpassfreq(context_), 0) : 0;
}

int Mp3Encoder::GetOutputRate() const
{
    return context_ ? lame_get_out_samplerate(context_) : 0;
}

} // namespace wavelory

#include "core/transcode/Mp3Encoder.h"

#include "core/common/FileSystem.h"

#include <algorithm>
#include <lame/lame.h>
#include <utility>
#include <vector>

namespace wavelory {
namespace {

// LAME's worst case is 1.25 samples + 7200 bytes of output per call; keep
// each call well inside the output buffer whatever the caller passes.
constexpr std::size_t kMaxSamplesPerCall = 65536;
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
    files::Remove(path); // the file made here, and nobody else's
    return false;
}

bool Mp3Encoder::Open(File& output)
{
    Close();
    output_ = &output;
    return Start();
}

bool Mp3Encoder::Start()
{
    pending_ = 0;
    writeFailed_ = false;
    context_ = lame_init();
    if (!context_) {
        ownFile_.Close();
        output_ = nullptr;
        return false;
    }
    // No tag is ever set, but make sure LAME writes none of its own accord.
    lame_set_write_id3tag_automatic(context_, 0);
    return true;
}

int Mp3Encoder::SetChannels(int channels)
{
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
    return context_ ? lame_set_bWriteVbrTag(context_, write ? 1 : 0) : -1;
}

bool Mp3Encoder::InitParams()
{
    if (!context_ || lame_init_params(context_) == -1)
        return false;
    if (lame_get_bWriteVbrTag(context_) == 0)
        return true;
    const std::optional<std::uint64_t> start = output_ ? output_->Position() : std::nullopt;
    startOffset_ = start.value_or(0);
    return start.has_value();
}

bool Mp3Encoder::WriteInfoFrame()
{
    // The frame is at most one frame long: at 320 kbit/s and 32 kHz, 1441
    // bytes; LAME says how much it needs when the room is short.
    std::vector<std::uint8_t> frame(2048);
    std::size_t size = lame_get_lametag_frame(context_, frame.data(), frame.size());
    if (size > frame.size()) {
        frame.resize(size);
        size = lame_get_lametag_frame(context_, frame.data(), frame.size());
    }
    return size == 0 ||
        (size <= frame.size() && output_->WriteAt(startOffset_, frame.data(), size));
}

bool Mp3Encoder::WritePending()
{
    if (pending_ > 0 && !writeFailed_)
        writeFailed_ = !output_->Write(buffer_.get(), pending_);
    pending_ = 0;
    return !writeFailed_;
}

bool Mp3Encoder::MakeRoom(std::size_t bytes)
{
    if (kOutputBufferSize - pending_ < bytes)
        WritePending();
    return !writeFailed_;
}

bool Mp3Encoder::Take(int bytes)
{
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
        frames += samples * (mono ? 1 : 2);
        count -= samples;
    }
    return !writeFailed_;
}

bool Mp3Encoder::Close()
{
    if (!context_ && !output_)
        return true;
    bool ok = IsOpen();
    if (context_) {
        if (ok) {
            WritePending();
            ok = Take(lame_encode_flush(context_, buffer_.get() + pending_,
                static_cast<int>(kOutputBufferSize - pending_)));
            ok = WritePending() && ok;
        }
        encodedSamples_ = std::uint64_t(std::max(lame_get_frameNum(context_), 0)) *
            std::uint64_t(std::max(lame_get_framesize(context_), 0));
        gaplessSamples_ = encodedSamples_;
        if (lame_get_bWriteVbrTag(context_) != 0) {
            ok = ok && WriteInfoFrame();
            const auto trimmed = std::uint64_t(std::max(lame_get_encoder_delay(context_), 0)) +
                std::uint64_t(std::max(lame_get_encoder_padding(context_), 0));
            gaplessSamples_ = encodedSamples_ - std::min(trimmed, encodedSamples_);
        }
        lame_close(context_);
        context_ = nullptr;
    }
    ok = ok && !writeFailed_;
    ownFile_.Close();
    output_ = nullptr;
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

int Mp3Encoder::GetOutputRate() const
{
    return context_ ? lame_get_out_samplerate(context_) : 0;
}

} // namespace wavelory

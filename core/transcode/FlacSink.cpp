#include "core/transcode/FlacSink.h"

#include <FLAC/stream_encoder.h>

namespace wavelory {

class FlacSink::Encoder {
public:
    Encoder()
        : handle(FLAC__stream_encoder_new())
    {
    }
    ~Encoder()
    {
        if (handle)
            FLAC__stream_encoder_delete(handle);
    }
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    FLAC__StreamEncoder* const handle;
};

struct FlacCallbacks {
    static FLAC__StreamEncoderWriteStatus Write(const FLAC__StreamEncoder*,
        const FLAC__byte buffer[], size_t bytes, uint32_t, uint32_t, void* data)
    {
        auto& sink = *static_cast<FlacSink*>(data);
        if (!sink.output_.Write(buffer, bytes))
            return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
        sink.position_ += bytes;
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }

    static FLAC__StreamEncoderSeekStatus Seek(
        const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data)
    {
        auto& sink = *static_cast<FlacSink*>(data);
        if (!sink.output_.Seek(offset))
            return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
        sink.position_ = offset;
        return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
    }

    static FLAC__StreamEncoderTellStatus Tell(
        const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data)
    {
        *offset = static_cast<FlacSink*>(data)->position_;
        return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
    }
};

FlacSink::FlacSink(File& output)
    : output_(output)
{
}

FlacSink::~FlacSink() = default;

bool FlacSink::Begin(const PcmFormat& format)
{
    if (state_ != State::Idle)
        return false;
    state_ = State::Failed;
    if (!blocks_.Configure(format, kBlockFrames))
        return false;
    encoder_ = std::make_unique<Encoder>();
    FLAC__StreamEncoder* const encoder = encoder_->handle;
    if (!encoder)
        return false;
    // Level 5 is the flac tool's default: a good size for little time.
    if (!FLAC__stream_encoder_set_channels(encoder, blocks_.Channels()) ||
        !FLAC__stream_encoder_set_bits_per_sample(encoder, 16) ||
        !FLAC__stream_encoder_set_sample_rate(encoder, format.sampleRate) ||
        !FLAC__stream_encoder_set_compression_level(encoder, 5))
        return false;
    if (FLAC__stream_encoder_init_stream(encoder, FlacCallbacks::Write, FlacCallbacks::Seek,
            FlacCallbacks::Tell, nullptr, this) != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return false;
    wide_.resize(kBlockFrames * blocks_.Channels());
    sampleRate_ = format.sampleRate;
    state_ = State::Running;
    return true;
}

bool FlacSink::Encode(const std::int16_t* samples, std::size_t frames)
{
    const std::size_t count = frames * blocks_.Channels();
    for (std::size_t i = 0; i < count; ++i)
        wide_[i] = samples[i];
    if (!FLAC__stream_encoder_process_interleaved(
            encoder_->handle, wide_.data(), static_cast<std::uint32_t>(frames)))
        return false;
    frames_ += frames;
    return true;
}

bool FlacSink::Write(std::span<const std::uint8_t> frames)
{
    if (state_ != State::Running)
        return false;
    if (!blocks_.Add(frames, [this](const std::int16_t* samples, std::size_t count) {
            return Encode(samples, count);
        })) {
        state_ = State::Failed;
        return false;
    }
    return true;
}

bool FlacSink::Finish()
{
    if (state_ != State::Running)
        return false;
    const bool flushed = blocks_.Flush(
        [this](const std::int16_t* samples, std::size_t count) { return Encode(samples, count); });
    // Finishing writes the last frame and rewrites the STREAMINFO.
    const bool finished = FLAC__stream_encoder_finish(encoder_->handle) != 0;
    state_ = flushed && finished ? State::Finished : State::Failed;
    return state_ == State::Finished;
}

WrittenSound FlacSink::Written() const
{
    WrittenSound written;
    written.format = OutputFormat::Flac;
    written.sampleRate = sampleRate_;
    written.channels = static_cast<std::uint16_t>(blocks_.Channels());
    written.bitsPerSample = 16;
    written.frames = frames_;
    return written;
}

} // namespace wavelory

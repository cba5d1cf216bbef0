/*
 * Encodes runs of 16-bit PCM into FLAC frames with libFLAC, and produces the stream header that
 * precedes them. StartEncoder configures an encoder with the fixed settings and no seek callback,
 * routing all of its output to CaptureWrite. CaptureWrite keeps metadata and appends each frame,
 * renumbered from the segment's first frame number, to the segment's frames. EncodeFlacSegment
 * feeds the segment's PCM block by block and records whether finishing succeeded.
 */
#include "core/transcode/FlacSegment.h"

#include "core/transcode/FlacFrames.h"

#include <FLAC/stream_encoder.h>
#include <algorithm>
#include <memory>
#include <span>

namespace wavelory {
namespace {

struct EncoderDeleter {
    void operator()(FLAC__StreamEncoder* encoder) const { FLAC__stream_encoder_delete(encoder); }
};
using EncoderHandle = std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter>;

// Where an encoder's output goes: the metadata before the first frame, and
// each frame, which libFLAC hands over whole in one call.
struct Capture {
    std::vector<std::uint8_t> metadata;
    std::vector<std::uint8_t> frame;
    FlacSegment* segment = nullptr;
    std::uint64_t nextFrame = 0;
};

FLAC__StreamEncoderWriteStatus CaptureWrite(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
    size_t bytes, uint32_t samples, uint32_t, void* data)
{
    auto& capture = *static_cast<Capture*>(data);
    // libFLAC reports a count of zero samples for metadata writes, which all come during init,
    // before any frame.
    if (samples == 0) {
        capture.metadata.insert(capture.metadata.end(), buffer, buffer + bytes);
        return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
    }
    FlacSegment* const segment = capture.segment;
    // Only FlacStreamHeader leaves the segment unset, and that function never feeds samples.
    if (segment == nullptr)
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    // Numbered anew, so its length may change.
    const std::size_t before = segment->frames.size();
    if (!AppendRenumberedFlacFrame({buffer, bytes}, capture.nextFrame, segment->frames))
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    ++capture.nextFrame;
    // The sizes of the renumbered frames are tracked, not those of the originals.
    const auto size = static_cast<std::uint32_t>(segment->frames.size() - before);
    segment->minFrameBytes = std::min(segment->minFrameBytes, size);
    segment->maxFrameBytes = std::max(segment->maxFrameBytes, size);
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// An encoder of `settings` started on `capture`, with no seeking: nothing
// is rewritten at the end. Nothing when libFLAC refuses.
EncoderHandle StartEncoder(const FlacStreamSettings& settings, Capture& capture)
{
    // Without seek or tell callbacks, libFLAC cannot go back to fill in STREAMINFO; the caller
    // completes it.
    EncoderHandle encoder(FLAC__stream_encoder_new());
    if (!encoder)
        return nullptr;
    FLAC__StreamEncoder* const handle = encoder.get();
    if (!FLAC__stream_encoder_set_channels(handle, settings.channels) ||
        !FLAC__stream_encoder_set_bits_per_sample(handle, 16) ||
        !FLAC__stream_encoder_set_sample_rate(handle, settings.sampleRate) ||
        !FLAC__stream_encoder_set_compression_level(handle, 5) ||
        !FLAC__stream_encoder_set_blocksize(handle, FlacStreamSettings::kBlockFrames))
        return nullptr;
    if (FLAC__stream_encoder_init_stream(handle, CaptureWrite, nullptr, nullptr, nullptr,
            &capture) != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        return nullptr;
    return encoder;
}

} // namespace

std::optional<std::vector<std::uint8_t>> FlacStreamHeader(const FlacStreamSettings& settings)
{
    Capture capture;
    // Init alone writes the metadata; the encoder is deleted at once without being finished.
    if (!StartEncoder(settings, capture))
        return std::nullopt;
    return std::move(capture.metadata);
}

void EncodeFlacSegment(const FlacStreamSettings& settings, FlacSegment& segment)
{
    segment.encoded = false;
    // Moving the PCM into a local frees it when this returns, on failure as well.
    const std::vector<std::int16_t> pcm = std::move(segment.pcm);
    Capture capture;
    capture.segment = &segment;
    capture.nextFrame = segment.firstFrame;
    const EncoderHandle encoder = StartEncoder(settings, capture);
    if (!encoder)
        return;
    const std::size_t blockSamples =
        std::size_t{FlacStreamSettings::kBlockFrames} * settings.channels;
    // libFLAC takes 32-bit samples, so each block is widened into this buffer, which is reused for
    // every block.
    std::vector<FLAC__int32> wide(blockSamples);
    for (std::size_t at = 0; at < pcm.size(); at += blockSamples) {
        // Only the last block may be shorter; its frame count is `count / settings.channels`.
        const std::size_t count = std::min(blockSamples, pcm.size() - at);
        std::copy_n(pcm.begin() + static_cast<std::ptrdiff_t>(at), count, wide.begin());
        // On failure, `encoded` stays false and the frames are incomplete.
        if (!FLAC__stream_encoder_process_interleaved(
                encoder.get(), wide.data(), static_cast<std::uint32_t>(count / settings.channels)))
            return;
    }
    // Finishing encodes the last block.
    segment.encoded = FLAC__stream_encoder_finish(encoder.get()) != 0;
}

} // namespace wavelory

/*
 * Decodes a FLAC file held in a FileWindow into 16-bit interleaved little-endian PCM for a
 * PcmSink, through libFLAC's stream decoder. Read feeds libFLAC from the window at the shared
 * offset and AtEnd reports when that offset reaches the window's size. Write converts each decoded
 * frame, calling the sink's Begin on the first frame and its Write on every frame. NoteError only
 * marks the reading damaged. DecodeFlacFile drives the decoder one frame at a time, checking the
 * cancel flag through both callbacks, and calls the sink's Finish only after a clean end of
 * stream.
 */
#include "core/transcode/OutputFileDecoder.h"

#include <FLAC/stream_decoder.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace wavelory {

namespace {

struct DecoderDeleter {
    void operator()(FLAC__StreamDecoder* decoder) const { FLAC__stream_decoder_delete(decoder); }
};

// What the callbacks share: the file read so far, the sink, and how the
// decoding went.
struct FlacReading {
    FlacReading(FileWindow& window, PcmSink& sink, const std::atomic<bool>& cancel)
        : window(window)
        , sink(sink)
        , cancel(cancel)
    {
    }

    FileWindow& window;
    PcmSink& sink;
    const std::atomic<bool>& cancel;
    // Bytes handed to libFLAC so far; it never passes the window's size, since each read is capped
    // at what is left.
    std::uint64_t offset = 0;
    PcmFormat format; // of the first frame
    bool begun = false;
    bool damaged = false;
    bool cancelled = false;
    std::vector<std::uint8_t> pcm; // one frame, 16-bit interleaved
};

FLAC__StreamDecoderReadStatus Read(
    const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto& reading = *static_cast<FlacReading*>(data);
    if (reading.cancel.load(std::memory_order_relaxed)) {
        reading.cancelled = true;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    // `left` cannot wrap, because the offset only grows by lengths bounded by it.
    const std::uint64_t left = reading.window.size() - reading.offset;
    const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(*bytes, left));
    if (length == 0) {
        *bytes = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    const auto piece = reading.window.Bytes(reading.offset, length);
    // A window that cannot supply bytes inside its own size counts as damage, not as an early end.
    if (!piece) {
        reading.damaged = true;
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    std::memcpy(buffer, piece->data(), length);
    reading.offset += length;
    *bytes = length;
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__bool AtEnd(const FLAC__StreamDecoder*, void* data)
{
    const auto& reading = *static_cast<FlacReading*>(data);
    return reading.offset >= reading.window.size();
}

// A sample of any width from 4 to 32 bits at 16-bit scale.
std::int16_t To16Bits(FLAC__int32 sample, unsigned bits)
{
    // A 24-bit sample of 0x123456 is shifted right by 8 to 0x1234; an 8-bit sample of 0x7F is
    // shifted left by 8 to 0x7F00. The clamp keeps the result within the 16-bit range.
    const std::int64_t value =
        bits >= 16 ? std::int64_t{sample} >> (bits - 16) : std::int64_t{sample} << (16 - bits);
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(value, INT16_MIN, INT16_MAX));
}

FLAC__StreamDecoderWriteStatus Write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
    const FLAC__int32* const buffer[], void* data)
{
    auto& reading = *static_cast<FlacReading*>(data);
    // A read's worth holds many frames: the cancel is looked at for each.
    if (reading.cancel.load(std::memory_order_relaxed)) {
        reading.cancelled = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const unsigned channels = frame->header.channels;
    const unsigned bits = frame->header.bits_per_sample;
    const PcmFormat format{frame->header.sample_rate, channels, 16};
    // The sink is begun with the first frame's rate and channels; a refusal by the sink, or a
    // sample width of 0 or above 32 bits, aborts before any PCM is written.
    if (!reading.begun) {
        if (bits == 0 || bits > 32 || !reading.sink.Begin(format)) {
            reading.damaged = true;
            return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
        }
        reading.format = format;
        reading.begun = true;
    } else if (channels != reading.format.channels || bits == 0 || bits > 32) {
        // The program writes one format for the whole stream.
        reading.damaged = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    const std::size_t frames = frame->header.blocksize;
    // Each frame takes two bytes per sample: for example, a 4096-frame stereo block needs 16384
    // bytes. The buffer is reused from frame to frame.
    reading.pcm.resize(frames * channels * 2);
    std::uint8_t* out = reading.pcm.data();
    for (std::size_t i = 0; i < frames; ++i) {
        for (unsigned channel = 0; channel < channels; ++channel) {
            const auto sample = static_cast<std::uint16_t>(To16Bits(buffer[channel][i], bits));
            *out++ = static_cast<std::uint8_t>(sample);
            *out++ = static_cast<std::uint8_t>(sample >> 8);
        }
    }
    // A sink that refuses a frame makes the whole file unreadable.
    if (!reading.sink.Write(reading.pcm)) {
        reading.damaged = true;
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void NoteError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
{
    // Lost sync, a bad header or a frame whose check fails: a file the
    // program wrote has none of them.
    static_cast<FlacReading*>(data)->damaged = true;
}

} // namespace

FileDecoding DecodeFlacFile(FileWindow& window, PcmSink& sink, const std::atomic<bool>& cancel)
{
    const std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
    if (!decoder)
        return FileDecoding::Unreadable;
    FlacReading reading(window, sink, cancel);
    if (FLAC__stream_decoder_init_stream(decoder.get(), Read, nullptr, nullptr, nullptr, AtEnd,
            Write, nullptr, NoteError, &reading) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        return FileDecoding::Unreadable;
    // Frame by frame, so that an error stops the decoding where it is found.
    while (!reading.damaged && !reading.cancelled) {
        const FLAC__StreamDecoderState state = FLAC__stream_decoder_get_state(decoder.get());
        // A false return from process_single also covers an abort from a callback, which has
        // already set damaged or cancelled.
        if (state == FLAC__STREAM_DECODER_END_OF_STREAM ||
            !FLAC__stream_decoder_process_single(decoder.get()))
            break;
    }
    const bool ended =
        FLAC__stream_decoder_get_state(decoder.get()) == FLAC__STREAM_DECODER_END_OF_STREAM;
    // The decoder is finished on every path past init, before the outcome is judged.
    FLAC__stream_decoder_finish(decoder.get());
    // Cancellation is checked first, since an abort for cancel could otherwise read as damage.
    if (reading.cancelled)
        return FileDecoding::Cancelled;
    // A file that decoded no frame at all never began the sink, so it is refused here as well.
    if (reading.damaged || !ended || !reading.begun)
        return FileDecoding::Unreadable;
    return sink.Finish() ? FileDecoding::Complete : FileDecoding::Unreadable;
}

} // namespace wavelory

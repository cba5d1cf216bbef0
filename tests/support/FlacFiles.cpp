/*
 * Reads and writes FLAC in memory through libFLAC's stream callbacks. DecodeFlac hands the decoder
 * a Reading that all its callbacks share through the client data pointer. The metadata and write
 * callbacks record STREAMINFO, samples and each frame's byte span, and the error callback only
 * sets a flag that fails the decode. EncodeFlacWhole gives the encoder an Encoding buffer with a
 * cursor, which it may seek back into to rewrite STREAMINFO once the stream is finished.
 */
#include "tests/support/FlacFiles.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>
#include <algorithm>
#include <cstring>

namespace wavelory::test {
namespace {

// State shared by the decoder callbacks. `at` is how far the file has been handed to libFLAC, and
// `position` is how far the decoder has consumed it.
struct Reading {
    const std::vector<std::uint8_t>* file = nullptr;
    std::size_t at = 0;
    DecodedFlac decoded;
    std::uint64_t position = 0; // bytes before the next frame
    bool info = false;
    bool error = false;
};

FLAC__StreamDecoderReadStatus Read(
    const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto& reading = *static_cast<Reading*>(data);
    // Hands over what is left, up to the size libFLAC asks for. Nothing left signals end of
    // stream.
    const std::size_t take = std::min(*bytes, reading.file->size() - reading.at);
    std::memcpy(buffer, reading.file->data() + reading.at, take);
    reading.at += take;
    *bytes = take;
    return take == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                     : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderTellStatus Tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    *offset = static_cast<Reading*>(data)->at;
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

// Where the decoder stands: past what it has handed on.
void NoteFrame(const FLAC__StreamDecoder* decoder, Reading& reading, bool frame)
{
    FLAC__uint64 position = 0;
    if (!FLAC__stream_decoder_get_decode_position(decoder, &position)) {
        reading.error = true;
        return;
    }
    // A frame spans from the previous decode position to the current one: positions 1000 then 1450
    // give offset 1000 and 450 bytes.
    if (frame) {
        reading.decoded.frameOffsets.push_back(reading.position);
        reading.decoded.frameBytes.push_back(position - reading.position);
    }
    reading.position = position;
}

FLAC__StreamDecoderWriteStatus Write(const FLAC__StreamDecoder* decoder, const FLAC__Frame* frame,
    const FLAC__int32* const buffer[], void* data)
{
    NoteFrame(decoder, *static_cast<Reading*>(data), true);
    auto& samples = static_cast<Reading*>(data)->decoded.samples;
    for (unsigned i = 0; i < frame->header.blocksize; ++i) {
        for (unsigned channel = 0; channel < frame->header.channels; ++channel)
            samples.push_back(static_cast<std::int16_t>(buffer[channel][i]));
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void Metadata(const FLAC__StreamDecoder* decoder, const FLAC__StreamMetadata* metadata, void* data)
{
    auto& reading = *static_cast<Reading*>(data);
    // Noted before the type check, so that every metadata block moves the position and the first
    // frame's offset starts after the last block.
    NoteFrame(decoder, reading, false);
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    reading.decoded.sampleRate = info.sample_rate;
    reading.decoded.channels = info.channels;
    reading.decoded.bitsPerSample = info.bits_per_sample;
    reading.decoded.totalSamples = info.total_samples;
    reading.decoded.minBlockSize = info.min_blocksize;
    reading.decoded.maxBlockSize = info.max_blocksize;
    reading.decoded.minFrameSize = info.min_framesize;
    reading.decoded.maxFrameSize = info.max_framesize;
    std::copy(std::begin(info.md5sum), std::end(info.md5sum), reading.decoded.md5.begin());
    reading.info = true;
}

void Error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data)
{
    static_cast<Reading*>(data)->error = true;
}

} // namespace

std::optional<DecodedFlac> DecodeFlac(const std::vector<std::uint8_t>& file)
{
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (!decoder)
        return std::nullopt;
    // With MD5 checking on, finishing compares the decoded samples with the MD5 in STREAMINFO.
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    // Every block, so that the first frame is known to start after the last.
    FLAC__stream_decoder_set_metadata_respond_all(decoder);
    Reading reading;
    reading.file = &file;
    // No seek, length or EOF callbacks are given, so the decoder reads straight through.
    bool ok = FLAC__stream_decoder_init_stream(decoder, Read, nullptr, Tell, nullptr, nullptr,
                  Write, Metadata, Error, &reading) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
        FLAC__stream_decoder_process_until_end_of_stream(decoder);
    // Finishing checks the MD5 of what decoded.
    ok = FLAC__stream_decoder_finish(decoder) && ok;
    FLAC__stream_decoder_delete(decoder);
    if (!ok || reading.error || !reading.info)
        return std::nullopt;
    return std::move(reading.decoded);
}

namespace {

// The encoder's output file, grown on demand, and the offset the next write lands at.
struct Encoding {
    std::vector<std::uint8_t> file;
    std::size_t at = 0;
};

FLAC__StreamEncoderWriteStatus EncoderWrite(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
    size_t bytes, uint32_t, uint32_t, void* data)
{
    auto& encoding = *static_cast<Encoding*>(data);
    // Writes overwrite in place and grow the file only past its end: at 8 in a 1000-byte file, 34
    // bytes replace bytes 8 to 41 and the size stays 1000.
    if (encoding.file.size() < encoding.at + bytes)
        encoding.file.resize(encoding.at + bytes);
    std::copy(
        buffer, buffer + bytes, encoding.file.begin() + static_cast<std::ptrdiff_t>(encoding.at));
    encoding.at += bytes;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus EncoderSeek(
    const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data)
{
    // Seeking only moves the cursor. Later writes at that offset overwrite what is there.
    static_cast<Encoding*>(data)->at = offset;
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus EncoderTell(
    const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data)
{
    *offset = static_cast<Encoding*>(data)->at;
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

} // namespace

std::vector<std::uint8_t> EncodeFlacWhole(
    const std::vector<std::int16_t>& interleaved, unsigned channels, std::uint32_t sampleRate)
{
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (!encoder)
        return {};
    Encoding encoding;
    bool ok = FLAC__stream_encoder_set_channels(encoder, channels) &&
        FLAC__stream_encoder_set_bits_per_sample(encoder, 16) &&
        FLAC__stream_encoder_set_sample_rate(encoder, sampleRate) &&
        FLAC__stream_encoder_set_compression_level(encoder, 5) &&
        FLAC__stream_encoder_init_stream(encoder, EncoderWrite, EncoderSeek, EncoderTell, nullptr,
            &encoding) == FLAC__STREAM_ENCODER_INIT_STATUS_OK;
    // libFLAC takes 32-bit samples, so the 16-bit ones are widened. The count passed on is per
    // channel.
    const std::vector<FLAC__int32> wide(interleaved.begin(), interleaved.end());
    ok = ok &&
        FLAC__stream_encoder_process_interleaved(
            encoder, wide.data(), static_cast<std::uint32_t>(wide.size() / channels));
    // Finish runs even after a failure. Its own failure also empties the result.
    ok = FLAC__stream_encoder_finish(encoder) && ok;
    FLAC__stream_encoder_delete(encoder);
    return ok ? std::move(encoding.file) : std::vector<std::uint8_t>{};
}

} // namespace wavelory::test

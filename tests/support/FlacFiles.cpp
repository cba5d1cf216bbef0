#include "tests/support/FlacFiles.h"

#include <FLAC/stream_decoder.h>
#include <algorithm>
#include <cstring>

namespace wavelory::test {
namespace {

struct Reading {
    const std::vector<std::uint8_t>* file = nullptr;
    std::size_t at = 0;
    DecodedFlac decoded;
    bool info = false;
    bool error = false;
};

FLAC__StreamDecoderReadStatus Read(
    const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto& reading = *static_cast<Reading*>(data);
    const std::size_t take = std::min(*bytes, reading.file->size() - reading.at);
    std::memcpy(buffer, reading.file->data() + reading.at, take);
    reading.at += take;
    *bytes = take;
    return take == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM
                     : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus Write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
    const FLAC__int32* const buffer[], void* data)
{
    auto& samples = static_cast<Reading*>(data)->decoded.samples;
    for (unsigned i = 0; i < frame->header.blocksize; ++i) {
        for (unsigned channel = 0; channel < frame->header.channels; ++channel)
            samples.push_back(static_cast<std::int16_t>(buffer[channel][i]));
    }
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void Metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    auto& reading = *static_cast<Reading*>(data);
    const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
    reading.decoded.sampleRate = info.sample_rate;
    reading.decoded.channels = info.channels;
    reading.decoded.bitsPerSample = info.bits_per_sample;
    reading.decoded.totalSamples = info.total_samples;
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
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    Reading reading;
    reading.file = &file;
    bool ok = FLAC__stream_decoder_init_stream(decoder, Read, nullptr, nullptr, nullptr, nullptr,
                  Write, Metadata, Error, &reading) == FLAC__STREAM_DECODER_INIT_STATUS_OK &&
        FLAC__stream_decoder_process_until_end_of_stream(decoder);
    // Finishing checks the MD5 of what decoded.
    ok = FLAC__stream_decoder_finish(decoder) && ok;
    FLAC__stream_decoder_delete(decoder);
    if (!ok || reading.error || !reading.info)
        return std::nullopt;
    return std::move(reading.decoded);
}

} // namespace wavelory::test

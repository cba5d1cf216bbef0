/*
 * Decodes MP3 and ADTS AAC files with outside libraries to check the program's output. For MP3,
 * libmpg123 reads an in-memory file through replacement read and seek callbacks over a
 * MemoryReader and gives 16-bit PCM in 64 KiB chunks. For ADTS, the file is split by its frame
 * headers and each frame goes as one packet to libavcodec, which counts the decoded samples. Both
 * paths record the first output format through SameFormat and fail when a later one differs.
 */
#include "tests/support/ReferenceDecoders.h"

#include <algorithm>
#include <cstring>
#include <mpg123.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace wavelory::test {
namespace {

// The file as mpg123 reads it through its handle I/O, so that it sees the
// end of the data as the end of a file.
struct MemoryReader {
    const std::vector<std::uint8_t>* file = nullptr;
    std::size_t at = 0;
};

mpg123_ssize_t ReadMemory(void* handle, void* buffer, size_t bytes)
{
    auto& reader = *static_cast<MemoryReader*>(handle);
    // Never reads past the end; returning 0 once at reaches the size is how mpg123 meets the end
    // of the file.
    const std::size_t take = std::min(bytes, reader.file->size() - reader.at);
    std::memcpy(buffer, reader.file->data() + reader.at, take);
    reader.at += take;
    return static_cast<mpg123_ssize_t>(take);
}

off_t SeekMemory(void* handle, off_t offset, int whence)
{
    auto& reader = *static_cast<MemoryReader*>(handle);
    const auto size = static_cast<off_t>(reader.file->size());
    off_t to = offset;
    if (whence == SEEK_CUR)
        to += static_cast<off_t>(reader.at);
    else if (whence == SEEK_END)
        to += size;
    // Only offsets within 0..size are accepted: with 1000 bytes and at 200, SEEK_CUR by -300 gives
    // -100 and returns -1.
    if (to < 0 || to > size)
        return -1;
    reader.at = static_cast<std::size_t>(to);
    return to;
}

// One decoder's output format, held to stay the same throughout.
bool SameFormat(std::optional<ReferenceDecoding>& decoding, long rate, int channels)
{
    // The first format seen becomes the reference, with no samples counted yet.
    if (!decoding) {
        decoding = ReferenceDecoding{
            static_cast<std::uint32_t>(rate), static_cast<unsigned>(channels), 0, {}};
        return true;
    }
    return decoding->sampleRate == static_cast<std::uint32_t>(rate) &&
        decoding->channels == static_cast<unsigned>(channels);
}

std::optional<ReferenceDecoding> DecodeMp3(mpg123_handle* handle,
    const std::vector<std::uint8_t>& file, Mp3Trim trim, bool keepSamples, bool quiet)
{
    mpg123_param(handle, quiet ? MPG123_ADD_FLAGS : MPG123_REMOVE_FLAGS, MPG123_QUIET, 0);
    mpg123_param(handle, trim == Mp3Trim::Gapless ? MPG123_ADD_FLAGS : MPG123_REMOVE_FLAGS,
        MPG123_GAPLESS, 0);
    // Every rate at its own, 16-bit: never resampled.
    mpg123_format_none(handle);
    const long* rates = nullptr;
    std::size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (std::size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    MemoryReader reader{&file, 0};
    if (mpg123_replace_reader_handle(handle, ReadMemory, SeekMemory, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle, &reader) != MPG123_OK)
        return std::nullopt;

    std::optional<ReferenceDecoding> decoding;
    std::vector<unsigned char> buffer(1 << 16);
    std::uint64_t bytes = 0;
    for (;;) {
        std::size_t done = 0;
        const int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        // NEW_FORMAT comes before the first audio; any output before a format is known counts as a
        // failure.
        if (result == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0;
            int encoding = 0;
            if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK ||
                !SameFormat(decoding, rate, channels))
                return std::nullopt;
        } else if (result != MPG123_OK && result != MPG123_DONE) {
            return std::nullopt;
        }
        if (done != 0 && !decoding)
            return std::nullopt;
        // Bytes are totalled even when samples are not kept, because the sample count is derived
        // from them.
        bytes += done;
        if (keepSamples && done != 0) {
            const auto* from = reinterpret_cast<const std::int16_t*>(buffer.data());
            // done counts bytes, so done / 2 int16 values are appended, interleaved as mpg123
            // writes them.
            decoding->samples.insert(decoding->samples.end(), from, from + done / 2);
        }
        if (result == MPG123_DONE) {
            if (decoding)
                decoding->sampleCount = bytes / (2 * decoding->channels);
            return decoding;
        }
    }
}

// One ADTS frame's length from its header, or 0 when `at` starts none.
std::size_t AdtsFrameLength(const std::vector<std::uint8_t>& file, std::size_t at)
{
    // Needs seven bytes, then 0xFF, then a second byte whose 0xF6 mask keeps the rest of the sync
    // bits and the two layer bits, which must be zero. The mask ignores the version bit and the
    // protection-absent bit.
    if (file.size() - at < 7 || file[at] != 0xFF || (file[at + 1] & 0xF6) != 0xF0)
        return 0;
    // The 13-bit frame length spans bytes 3 to 5: with 0x01, 0x02 and 0x40 it is 2048 + 16 + 2 =
    // 2066.
    const std::size_t length = (file[at + 3] & 3u) << 11 | file[at + 4] << 3 | file[at + 5] >> 5;
    const std::size_t header = (file[at + 1] & 1) != 0 ? 7 : 9; // with or without CRC
    // The frame must be longer than its header and lie wholly within the file; otherwise 0 stops
    // the walk.
    return length > header && length <= file.size() - at ? length : 0;
}

bool ReceiveFrames(
    AVCodecContext* context, AVFrame* frame, std::optional<ReferenceDecoding>& decoding)
{
    for (;;) {
        const int result = avcodec_receive_frame(context, frame);
        // EAGAIN means the decoder wants the next packet, and EOF follows the flush; both end the
        // drain without error.
        if (result == AVERROR(EAGAIN) || result == AVERROR_EOF)
            return true;
        if (result < 0 || !SameFormat(decoding, frame->sample_rate, frame->ch_layout.nb_channels))
            return false;
        // nb_samples is already per channel, so the total needs no division by the channel count.
        decoding->sampleCount += static_cast<std::uint64_t>(frame->nb_samples);
        av_frame_unref(frame);
    }
}

std::optional<ReferenceDecoding> DecodeAdts(AVCodecContext* context, AVPacket* packet,
    AVFrame* frame, const std::vector<std::uint8_t>& file)
{
    std::optional<ReferenceDecoding> decoding;
    std::vector<std::uint8_t> padded;
    for (std::size_t at = 0; at < file.size();) {
        const std::size_t length = AdtsFrameLength(file, at);
        if (length == 0)
            return std::nullopt;
        // The decoder may read a little past the end of a packet.
        padded.assign(file.begin() + static_cast<std::ptrdiff_t>(at),
            file.begin() + static_cast<std::ptrdiff_t>(at + length));
        padded.resize(length + AV_INPUT_BUFFER_PADDING_SIZE);
        packet->data = padded.data();
        packet->size = static_cast<int>(length);
        if (avcodec_send_packet(context, packet) < 0 || !ReceiveFrames(context, frame, decoding))
            return std::nullopt;
        at += length;
    }
    // A null packet flushes the decoder, so frames it still holds are counted too.
    if (avcodec_send_packet(context, nullptr) < 0 || !ReceiveFrames(context, frame, decoding))
        return std::nullopt;
    return decoding;
}

} // namespace

std::optional<ReferenceDecoding> DecodeMp3WithMpg123(
    const std::vector<std::uint8_t>& file, Mp3Trim trim, bool keepSamples, bool quiet)
{
    mpg123_init(); // needed only by older versions of the library
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return std::nullopt;
    std::optional<ReferenceDecoding> decoding = DecodeMp3(handle, file, trim, keepSamples, quiet);
    mpg123_delete(handle); // closes the stream too
    return decoding;
}

std::optional<ReferenceDecoding> DecodeAdtsWithLibavcodec(const std::vector<std::uint8_t>& file)
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_AAC);
    if (!codec)
        return std::nullopt;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    std::optional<ReferenceDecoding> decoding;
    // Without a configuration the decoder takes each frame's from its header.
    if (context && packet && frame && avcodec_open2(context, codec, nullptr) >= 0)
        decoding = DecodeAdts(context, packet, frame, file);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
    return decoding;
}

} // namespace wavelory::test

/*
 * Reads a finished output back to PCM. DecodeOutputFile opens the path, attaches it to a
 * FileWindow of kOutputReadBytes and hands that window to the decoder for its format. The WAV and
 * MP3 paths both go through FeedRange, which pulls pieces of a byte range from the window and
 * feeds them to a StreamDecoder that passes PCM on to the sink. FeedRange checks `cancel` before
 * each piece and finishes the decoder once the range is done.
 */
#include "core/transcode/OutputFileDecoder.h"

#include "core/codecs/WavFile.h"
#include "core/transcode/Mp3StreamDecoder.h"
#include "core/transcode/PcmStreamDecoder.h"

#include <algorithm>
#include <cerrno>

namespace wavelory {

namespace {

// mpg123 takes the file in small pieces, as a cancel is looked at between
// them: a read's worth of MP3 is minutes of sound.
constexpr std::size_t kMp3FeedBytes = std::size_t{4} << 10;

// Only a decoder that reached Finished counts as Complete; any other end is Unreadable.
FileDecoding ResultOf(StreamResult result)
{
    return result == StreamResult::Finished ? FileDecoding::Complete : FileDecoding::Unreadable;
}

// Feeds the bytes from `begin` to `end` to `decoder` in pieces of
// `pieceBytes`, then finishes it.
FileDecoding FeedRange(FileWindow& window, std::uint64_t begin, std::uint64_t end,
    std::size_t pieceBytes, StreamDecoder& decoder, const std::atomic<bool>& cancel)
{
    // Cancel is checked before each piece, so a set flag stops the loop without finishing the
    // decoder. The last piece is shorter: 150000 bytes in pieces of 65536 go as 65536, 65536 and
    // 18928.
    for (std::uint64_t at = begin; at < end;) {
        if (cancel.load(std::memory_order_relaxed))
            return FileDecoding::Cancelled;
        const auto length = static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes, end - at));
        const auto piece = window.Bytes(at, length);
        if (!piece || !decoder.Feed(*piece))
            return FileDecoding::Unreadable;
        at += length;
    }
    return ResultOf(decoder.Finish());
}

} // namespace

FileDecoding DecodeOutputFile(
    const std::string& path, OutputFormat format, PcmSink& sink, const std::atomic<bool>& cancel)
{
    int error = 0;
    std::optional<File> file = File::OpenForReading(path, &error);
    // Only a path that names nothing (ENOENT, or ENOTDIR for a directory part that is a file) is
    // Missing; any other open failure is Unreadable.
    if (!file)
        return error == ENOENT || error == ENOTDIR ? FileDecoding::Missing
                                                   : FileDecoding::Unreadable;
    const std::optional<std::uint64_t> size = file->Size();
    if (!size)
        return FileDecoding::Unreadable;
    file->AdviseSequential();
    FileWindow window(kOutputReadBytes);
    window.Attach(std::move(*file), *size);
    switch (format) {
    case OutputFormat::Wav:
        return DecodeWavFile(window, sink, cancel);
    case OutputFormat::Mp3:
        return DecodeMp3File(window, sink, cancel);
    case OutputFormat::Flac:
        return DecodeFlacFile(window, sink, cancel);
    case OutputFormat::Aac:
        return DecodeAdtsFile(window, sink, cancel);
    }
    // Reached only for a format value outside the four cases.
    return FileDecoding::Unreadable;
}

FileDecoding DecodeWavFile(FileWindow& window, PcmSink& sink, const std::atomic<bool>& cancel)
{
    const auto headerBytes = window.Bytes(0, kWavHeaderSize);
    if (!headerBytes)
        return FileDecoding::Unreadable;
    const std::optional<WavHeader> header =
        ReadWavHeader(headerBytes->first<static_cast<std::size_t>(kWavHeaderSize)>());
    if (!header)
        return FileDecoding::Unreadable;
    const WavFormat& wav = header->format;
    const PcmFormat format{wav.sampleRate, wav.channels, wav.bitsPerSample};
    // A data chunk that goes past the file's end was cut short.
    const std::uint64_t end = kWavHeaderSize + header->dataSize;
    if (end > window.size())
        return FileDecoding::Unreadable;
    PcmStreamDecoder decoder(sink, format);
    // Rounds the read size down to whole frames so that each piece ends on a frame's edge; for the
    // 4-byte frames of 16-bit stereo it stays 65536.
    const std::size_t pieceBytes = kOutputReadBytes / format.FrameBytes() * format.FrameBytes();
    return FeedRange(window, kWavHeaderSize, end, pieceBytes, decoder, cancel);
}

FileDecoding DecodeMp3File(FileWindow& window, PcmSink& sink, const std::atomic<bool>& cancel)
{
    Mp3StreamDecoder decoder(sink);
    return FeedRange(window, 0, window.size(), kMp3FeedBytes, decoder, cancel);
}

} // namespace wavelory

/*
 * Decodes an .aac file of ADTS frames into the sink, one frame at a time from the start. Each
 * header is parsed and its payload (after the header and any check word) is fed to an
 * AacStreamDecoder. The decoder is reconfigured only when a header's parameters change, and
 * cancellation is checked before each frame.
 */
#include "core/transcode/AacStreamDecoder.h"
#include "core/transcode/AdtsFrameHeader.h"
#include "core/transcode/OutputFileDecoder.h"

#include <optional>

namespace wavelory {

FileDecoding DecodeAdtsFile(FileWindow& window, PcmSink& sink, const std::atomic<bool>& cancel)
{
    AacStreamDecoder decoder(sink);
    std::optional<AdtsParameters> stream;
    for (std::uint64_t at = 0; at < window.size();) {
        if (cancel.load(std::memory_order_relaxed))
            return FileDecoding::Cancelled;
        const auto headerBytes = window.Bytes(at, kAdtsHeaderBytes);
        if (!headerBytes)
            return FileDecoding::Unreadable;
        const std::optional<AdtsFrame> header = ReadAdtsFrameHeader(*headerBytes);
        if (!header)
            return FileDecoding::Unreadable;
        // `stream` starts empty, so the first header always configures the decoder.
        if (stream != header->parameters) {
            if (!decoder.Configure(AudioSpecificConfigOf(header->parameters)))
                return FileDecoding::Unreadable;
            stream = header->parameters;
        }
        // A frame that goes past the file's end was cut short.
        const auto frame = window.Bytes(at, header->frameBytes);
        if (!frame)
            return FileDecoding::Unreadable;
        if (!decoder.Feed(frame->subspan(header->headerBytes)))
            return FileDecoding::Unreadable;
        at += header->frameBytes;
    }
    // Only a Finished drain of the decoder makes the file Complete.
    return decoder.Finish() == StreamResult::Finished ? FileDecoding::Complete
                                                      : FileDecoding::Unreadable;
}

} // namespace wavelory

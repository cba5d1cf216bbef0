/*
 * Sends each block of MP3 bytes both to an output buffer and to a frame counter. Finish flushes
 * the buffer, and Written reports what the counter saw.
 */
#include "core/transcode/Mp3CopySink.h"

namespace wavelory {

Mp3CopySink::Mp3CopySink(File& output)
    : buffer_(output)
{
}

void Mp3CopySink::Append(std::span<const std::uint8_t> bytes)
{
    buffer_.Append(bytes);
    counter_.Feed(bytes);
}

bool Mp3CopySink::Finish()
{
    counter_.Finish();
    buffer_.Flush();
    return !buffer_.Failed();
}

WrittenSound Mp3CopySink::Written() const
{
    WrittenSound written;
    written.format = OutputFormat::Mp3;
    // With no samples counted, the record keeps only its format.
    if (counter_.samples() != 0) {
        written.sampleRate = counter_.sampleRate();
        written.channels = counter_.channels();
        written.bitsPerSample = 16;
        written.frames = counter_.samples();
    }
    return written;
}

} // namespace wavelory

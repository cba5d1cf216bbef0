/*
 * Decodes WAV files by handing on the bytes as stored. Open reads the header and fills the
 * decoder's format. DecodeFrames reads whole frames into the caller's buffer. OpenWavDecoder
 * returns nullptr when the file cannot be opened.
 */
#include "core/codecs/WavReader.h"
#include "core/transcode/AudioDecoder.h"

namespace wavelory {
namespace {

// 8-bit files are delivered as their own unsigned bytes, 16-bit as signed
// little-endian samples, both as stored.
class WavDecoder final : public AudioDecoder {
public:
    bool Open(const std::string& path)
    {
        if (!reader_.Open(path))
            return false;
        const WavFormat& format = reader_.Format();
        format_.sampleRate = format.sampleRate;
        format_.channelCount = format.channels;
        format_.bitsPerSample = format.bitsPerSample;
        // The length is in bytes of PCM, so 1000 stereo 16-bit frames (blockAlign 4) give 4000.
        format_.length = reader_.FrameCount() * format.blockAlign;
        return true;
    }

private:
    std::size_t DecodeFrames(void* out, std::size_t maxFrames) override
    {
        const std::size_t frameBytes = std::size_t{reader_.Format().blockAlign};
        const std::optional<std::size_t> bytes = reader_.Read(out, maxFrames * frameBytes);
        // A failed read counts as the end and gives 0 frames. The division leaves out the bytes of
        // a trailing partial frame.
        return bytes ? *bytes / frameBytes : 0;
    }

    WavReader reader_;
};

} // namespace

std::unique_ptr<AudioDecoder> OpenWavDecoder(const std::string& path)
{
    auto decoder = std::make_unique<WavDecoder>();
    if (!decoder->Open(path))
        return nullptr;
    return decoder;
}

} // namespace wavelory

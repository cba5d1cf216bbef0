/*
 * Writes 16-bit frames into a file whose header CreateWavFile makes and FinishWavFile completes.
 * Open fixes format_ and dataLimit_ before creating the file. WriteSamples appends whole frames up
 * to that limit and counts them in dataSize_: mono goes straight from the caller's memory, and
 * stereo goes through the reused interleaved_ buffer.
 */
#include "core/codecs/WavWriter.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace wavelory {

// Mono samples go to the file straight from the caller's memory.
static_assert(std::endian::native == std::endian::little);

WavWriter::WavWriter(std::uint64_t maxDataBytes)
    : maxDataBytes_(maxDataBytes)
{
}

WavWriter::~WavWriter()
{
    Close();
}

bool WavWriter::Open(
    const std::string& path, bool stereo, std::uint16_t bitsPerSample, std::uint32_t sampleRate)
{
    Close();
    format_ = MakeWavFormat(stereo, bitsPerSample, sampleRate);
    dataSize_ = 0;
    // The tighter of the constructor's cap and the limit for this block align.
    dataLimit_ = std::min(maxDataBytes_, WavDataLimit(format_.blockAlign));
    std::optional<File> file =
        CreateWavFile(path, stereo, bitsPerSample, sampleRate, WavCreation::NewOnly);
    if (!file)
        return false;
    file_ = std::move(*file);
    return true;
}

bool WavWriter::WriteSamples(
    const std::int16_t* left, const std::int16_t* right, std::size_t frameCount)
{
    if (!IsOpen())
        return false;
    if (frameCount == 0)
        return true;

    const std::size_t frameBytes = std::size_t{format_.channels} * sizeof(std::int16_t);
    // A limit of 1000, with 990 bytes written and 4-byte frames, leaves room for 2 frames.
    const std::uint64_t framesThatFit = (dataLimit_ - dataSize_) / frameBytes;
    const bool fits = frameCount <= framesThatFit;
    const auto frames = static_cast<std::size_t>(fits ? frameCount : framesThatFit);
    const std::size_t bytes = frames * frameBytes;
    // Once the limit is reached no frame fits, so every later call fails here.
    if (bytes == 0)
        return false;

    bool written;
    if (format_.channels == 1) {
        written = file_.Write(left, bytes);
    } else {
        if (interleaved_.size() < bytes && !interleaved_.Resize(bytes))
            return false;
        std::uint8_t* out = interleaved_.data();
        for (std::size_t i = 0; i < frames; ++i, out += 4) {
            const auto l = static_cast<std::uint16_t>(left[i]);
            const auto r = static_cast<std::uint16_t>(right[i]);
            // Low byte first, so the output is little-endian whatever the host.
            out[0] = static_cast<std::uint8_t>(l);
            out[1] = static_cast<std::uint8_t>(l >> 8);
            out[2] = static_cast<std::uint8_t>(r);
            out[3] = static_cast<std::uint8_t>(r >> 8);
        }
        written = file_.Write(interleaved_.data(), bytes);
    }
    if (!written)
        return false;
    dataSize_ += bytes;
    // A call cut short by the limit reports false after writing what fit.
    return fits;
}

bool WavWriter::Close()
{
    if (!IsOpen())
        return true;
    return FinishWavFile(file_);
}

} // namespace wavelory

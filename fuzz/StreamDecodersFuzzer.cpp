// The stream decoders of the pipeline fed in pieces, as the readers feed
// them. The first byte chooses the decoder, the second the size of the
// pieces; then
//   MP3: the stream;
//   AAC: a byte giving the configuration's length, the configuration, then
//        packets of a 2-byte big-endian length and as many bytes;
//   PCM: a byte choosing the rate, channels and sample size, then the data.
#include "core/transcode/AacStreamDecoder.h"
#include "core/transcode/AudioLibraries.h"
#include "core/transcode/Mp3StreamDecoder.h"
#include "core/transcode/PcmStreamDecoder.h"

#include <algorithm>
#include <cstdlib>
#include <span>

namespace {

using namespace wavelory;

volatile unsigned gChecksum = 0;

// Reads every byte it is given, so that a span past its buffer shows under
// the sanitizer, and keeps none.
class DiscardingSink final : public PcmSink {
public:
    bool Begin(const PcmFormat& format) override
    {
        frameBytes_ = format.FrameBytes();
        return frameBytes_ > 0;
    }
    bool Write(std::span<const std::uint8_t> frames) override
    {
        if (frames.size() % frameBytes_ != 0)
            std::abort(); // sinks are given whole frames only
        for (const std::uint8_t byte : frames)
            sum_ += byte;
        return true;
    }
    bool Finish() override
    {
        gChecksum = sum_;
        return true;
    }
    WrittenSound Written() const override { return {}; }

private:
    std::size_t frameBytes_ = 0;
    unsigned sum_ = 0;
};

// The PCM layouts the readers hand on, and a few they never do.
PcmFormat PcmChoice(std::uint8_t choice)
{
    static constexpr std::uint32_t kRates[] = {5512, 8000, 11025, 16000, 22050, 44100, 0, 48000};
    return {kRates[choice & 7], 1u + ((choice >> 3) & 3), (choice & 32) != 0 ? 16u : 8u};
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool started = StartAudioLibraries();
    (void)started;
    if (size < 3)
        return 0;
    const std::uint8_t kind = data[0] % 3;
    const std::size_t piece = 1u + data[1] * 7u;
    std::span<const std::uint8_t> input(data + 2, size - 2);

    DiscardingSink sink;
    const auto feedInPieces = [&](StreamDecoder& decoder, std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const std::size_t take = std::min(piece, bytes.size());
            decoder.Feed(bytes.first(take));
            bytes = bytes.subspan(take);
        }
    };
    if (kind == 0) {
        Mp3StreamDecoder decoder(sink);
        feedInPieces(decoder, input);
        decoder.Finish();
    } else if (kind == 1) {
        AacStreamDecoder decoder(sink);
        const std::size_t configSize = std::min<std::size_t>(input[0], input.size() - 1);
        decoder.Configure(input.subspan(1, configSize));
        input = input.subspan(1 + configSize);
        while (input.size() >= 2) {
            const std::size_t length =
                std::min<std::size_t>(std::size_t{input[0]} << 8 | input[1], input.size() - 2);
            decoder.Feed(input.subspan(2, length));
            input = input.subspan(2 + length);
        }
        decoder.Finish();
    } else {
        PcmStreamDecoder decoder(sink, PcmChoice(input[0]));
        feedInPieces(decoder, input.subspan(1));
        decoder.Finish();
    }
    return 0;
}

// The ADPCM decoder in both of its modes: a known frame count, as a
// DefineSound gives, and until the data ends, as FLV audio tags have it.
// The first byte chooses channels, sample size, mode and the frame count.
#include "core/codecs/AdpcmDecoder.h"
#include "core/common/BitReader.h"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace wavelory;
    if (size < 3)
        return 0;
    const std::uint8_t choice = data[0];
    const std::size_t frames = 1 + (static_cast<std::size_t>(data[1]) << 4);
    data += 2;
    size -= 2;
    BitReader bits(data, size);
    AdpcmDecoder decoder(bits, choice & 1, choice & 2);
    std::vector<std::uint8_t> out(frames * decoder.BytesPerFrame());
    // A few calls, so that packets straddle them.
    for (int call = 0; call < 4 && !decoder.Finished(); ++call) {
        const std::size_t made = (choice & 4) ? decoder.DecodeUntilEnd(frames, out.data())
                                              : decoder.DecodeFrames(frames, out.data());
        if (made == 0)
            break;
    }
    return 0;
}

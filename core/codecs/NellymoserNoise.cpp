#include "core/codecs/NellymoserNoise.h"

namespace wavelory {

NellymoserNoise& NellymoserNoise::Process()
{
    // Decoders run on the user-interface thread only.
    static NellymoserNoise noise;
    return noise;
}

} // namespace wavelory

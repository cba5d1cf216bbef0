#pragma once

#include "tests/support/FlvBuilder.h"
#include "tests/support/SwfBuilder.h"

namespace wavelory::test {

// Small sources that convert in a blink: PCM sounds, copied to WAV.
inline Bytes PcmSamples(std::size_t count)
{
    Bytes samples;
    for (std::size_t i = 0; i < count; ++i)
        AppendU16(samples, static_cast<std::uint16_t>((i * 97) % 4000));
    return samples;
}

// A movie of `sounds` event sounds of 16-bit mono PCM at 22050 Hz, 500 x 400
// pixels, `frameCount` frames at `frameRate` frames per second.
inline Bytes PcmSwf(std::size_t sounds, std::uint16_t frameCount = 1, std::uint8_t frameRate = 24)
{
    // A background colour first: real movies open with one, and the header
    // probe wants more bytes than a bare empty movie has.
    SwfTimeline tags;
    tags.Tag(9, {0xFF, 0xFF, 0xFF});
    for (std::size_t id = 1; id <= sounds; ++id)
        tags.DefineSound(
            static_cast<std::uint16_t>(id), {3, 2, true, false}, 1000, PcmSamples(1000));
    tags.ShowFrame().End();
    SwfFileOptions options;
    options.xMax = 500 * 20;
    options.yMax = 400 * 20;
    options.frameRate = static_cast<std::uint16_t>(frameRate << 8);
    options.frameCount = frameCount;
    return BuildSwf(tags, options);
}

// A video whose audio is 16-bit mono PCM at 22050 Hz, in two tags.
inline Bytes PcmFlv()
{
    return FlvBuilder()
        .Audio({3, 2, true, false}, PcmSamples(500))
        .Video(40)
        .Audio({3, 2, true, false}, PcmSamples(500))
        .bytes();
}

} // namespace wavelory::test

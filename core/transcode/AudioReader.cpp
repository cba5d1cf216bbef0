/*
 * Zeroes every property, so a failed Open shows none from an earlier file.
 */
#include "core/transcode/AudioReader.h"

namespace wavelory {

void AudioReader::Reset()
{
    length_ = 0;
    position_ = 0;
    duration_ = 0;
    sampleRate_ = 0;
    channelCount_ = 0;
    channels_ = 0;
    bitsPerSample_ = 0;
    bytesPerSample_ = 0;
}

} // namespace wavelory

#include "core/transcode/AudioLibraries.h"

#include <mpg123.h>

extern "C" {
#include <libavutil/log.h>
}

namespace wavelory {

bool StartAudioLibraries()
{
    // libavcodec would print every damaged frame of a file to the terminal;
    // a damaged frame is handled and needs no word.
    av_log_set_level(AV_LOG_QUIET);
    return mpg123_init() == MPG123_OK;
}

void StopAudioLibraries()
{
    mpg123_exit();
}

} // namespace wavelory

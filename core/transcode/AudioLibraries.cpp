#include "core/transcode/AudioLibraries.h"

#include <lame/lame.h>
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
    // LAME fills tables shared by all its encoders on the first one's
    // start: done here, before any worker, so that workers starting their
    // encoders side by side never race over them.
    if (lame_global_flags* first = lame_init())
        lame_close(first);
    return mpg123_init() == MPG123_OK;
}

void StopAudioLibraries()
{
    mpg123_exit();
}

} // namespace wavelory

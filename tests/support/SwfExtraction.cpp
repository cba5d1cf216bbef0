/*
 * Runs a SwfMovie through the load, renumbering, walk and stream finish that a conversion uses,
 * and returns its sound records; the two-argument form supplies a NullProgressSink.
 */
#include "tests/support/SwfExtraction.h"

namespace wavelory::test {

std::vector<ExtractedSound> ExtractSwfSounds(
    SwfMovie& movie, const std::string& path, ProgressSink& progress)
{
    if (!movie.Load(path, SwfMovie::LoadMode::Full))
        return {};
    movie.RestartNumbering();
    movie.WalkTags(false, movie.movieLength(), progress);
    movie.FinishStream();
    return movie.sounds();
}

std::vector<ExtractedSound> ExtractSwfSounds(SwfMovie& movie, const std::string& path)
{
    NullProgressSink progress;
    return ExtractSwfSounds(movie, path, progress);
}

} // namespace wavelory::test

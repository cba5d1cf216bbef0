// The conversion of one movie into sound files of one format.
#include "core/common/FileSystem.h"
#include "core/common/MessagePump.h"
#include "core/swf/SwfMovie.h"
#include "core/transcode/Transcode.h"

#include <string_view>

namespace wavelory {

void SwfMovie::Reset()
{
    Clear();
    version_ = 0;
    width_ = 0;
    height_ = 0;
    frameRate_ = 0;
    frameCount_ = 0;
    // A stream left open by an earlier walk is finished so its file is
    // complete; the list forgets it like every other sound.
    FinishStream();
    suspendedStreams_.clear();
    sounds_.clear();
    names_.Reset();
}

bool SwfMovie::ConvertSwf(const std::string& path, OutputFormat target, ProgressSink& progress)
{
    Reset();
    progress.setStageCaption("Loading SWF...");
    pumpMessages();
    if (!Load(path, LoadMode::Full))
        return false;

    RestartNumbering();
    progress.beginStage(movieLength_, "Decoding SWF...");
    pumpMessages();
    WalkTags(false, movieLength_, progress);
    FinishStream();
    if (progress.cancelRequested()) {
        DeleteSoundFiles();
        return false;
    }

    // Transcoded files take the lowest free numbers.
    RestartNumbering();
    if (target == OutputFormat::Mp3)
        TranscodeWavSoundsToMp3(progress);
    else
        TranscodeMp3SoundsToWav(progress);
    if (progress.cancelRequested()) {
        DeleteSoundFiles();
        return false;
    }
    DropSingleOutputNumber();
    return true;
}

void SwfMovie::TranscodeWavSoundsToMp3(ProgressSink& progress)
{
    for (ExtractedSound& sound : sounds_) {
        if (!sound.onDisk || sound.format != OutputFormat::Wav)
            continue;
        const std::string name = NextOutputName(".mp3");
        std::int32_t outputRate = 0;
        if (TranscodeToMp3(sound.path, name, &outputRate, progress)) {
            files::Remove(sound.path);
            sound.path = name;
            sound.format = OutputFormat::Mp3;
            sound.sampleRate = static_cast<std::uint32_t>(outputRate);
        } else if (progress.cancelRequested()) {
            return;
        }
    }
}

void SwfMovie::TranscodeMp3SoundsToWav(ProgressSink& progress)
{
    for (ExtractedSound& sound : sounds_) {
        if (!sound.onDisk || sound.format != OutputFormat::Mp3)
            continue;
        const std::string name = NextOutputName(".wav");
        if (TranscodeToWav(sound.path, name, progress)) {
            files::Remove(sound.path);
            sound.path = name;
            sound.format = OutputFormat::Wav;
            sound.bitsPerSample = 16;
        } else if (progress.cancelRequested()) {
            return;
        }
    }
}

void SwfMovie::DeleteSoundFiles()
{
    for (const ExtractedSound& sound : sounds_) {
        if (sound.onDisk)
            files::Remove(sound.path);
    }
    sounds_.clear();
}

void SwfMovie::DropSingleOutputNumber()
{
    // Only a file of ours is moved: a record that is not on disk names a
    // file the walk never created.
    if (sounds_.size() != 1 || !sounds_.front().onDisk)
        return;
    ExtractedSound& sound = sounds_.front();
    constexpr std::string_view kNumber = "_001";
    constexpr std::size_t kExtension = 4; // ".mp3" or ".wav"
    const std::string& path = sound.path;
    if (path.size() < kNumber.size() + kExtension)
        return;
    const std::size_t numberAt = path.size() - kExtension - kNumber.size();
    if (std::string_view(path).substr(numberAt, kNumber.size()) != kNumber)
        return;
    const std::string shortened = path.substr(0, numberAt) + path.substr(numberAt + kNumber.size());
    if (files::NameTaken(shortened) || !files::Move(path, shortened))
        return;
    sound.path = shortened;
}

} // namespace wavelory

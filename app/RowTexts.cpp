#include "app/RowTexts.h"

#include "app/Texts.h"
#include "core/common/Concat.h"
#include "core/common/FileSystem.h"

#include <cstdio>

namespace wavelory {
namespace {

std::string TwoDigits(std::uint64_t value)
{
    return value < 10 ? Concat("0", std::to_string(value)) : std::to_string(value);
}

} // namespace

std::string MinutesSeconds(std::uint64_t seconds)
{
    return TwoDigits(seconds / 60) + ":" + TwoDigits(seconds % 60);
}

std::string HoursMinutesSeconds(std::uint64_t seconds)
{
    return TwoDigits(seconds / 3600) + ":" + TwoDigits(seconds / 60 % 60) + ":" +
        TwoDigits(seconds % 60);
}

std::string Kilohertz(std::uint32_t rate)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f kHz", rate * 0.001);
    return text;
}

std::string ChannelsText(std::uint16_t channels)
{
    return channels == 1 ? "Mono" : "Stereo";
}

SourceRowTexts MakeSourceRowTexts(
    std::size_t number, const std::string& path, const SourceDetails& details)
{
    SourceRowTexts row;
    row[kSourceNumber] = std::to_string(number);
    row[kSourceFile] = files::FileName(path);
    row[kSourceVersion] = std::to_string(details.version);
    if (details.kind == SourceKind::Swf) {
        const SwfMovieInfo& movie = details.movie;
        row[kSourceDimension] = std::to_string(movie.width) + " x " + std::to_string(movie.height);
        row[kSourceLength] =
            MinutesSeconds(movie.frameRate == 0 ? 0 : movie.frameCount / movie.frameRate);
        row[kSourceRate] = std::to_string(movie.frameRate) + " Hz";
        row[kSourceFrames] = std::to_string(movie.frameCount);
    }
    row[kSourcePath] = path;
    return row;
}

OutputRowTexts MakeOutputRowTexts(std::size_t number, const ExtractedSound& sound)
{
    OutputRowTexts row;
    row[kOutputNumber] = std::to_string(number);
    row[kOutputFile] = sound.onDisk ? files::FileName(sound.path) : sound.path;
    row[kOutputFormat] = sound.format == OutputFormat::Mp3 ? "MP3" : "WAV";
    row[kOutputLength] =
        MinutesSeconds(sound.sampleRate == 0 ? 0 : sound.sampleCount / sound.sampleRate);
    row[kOutputBits] = std::to_string(sound.bitsPerSample);
    row[kOutputFrequency] = Kilohertz(sound.sampleRate);
    row[kOutputChannels] = ChannelsText(sound.channels);
    row[kOutputPath] = sound.path;
    return row;
}

MergeMp3RowTexts MakeMergeMp3RowTexts(std::size_t number, const ExtractedSound& sound)
{
    // A sound shorter than a second, or of unknown rate, shows one second.
    std::uint64_t seconds = sound.sampleRate == 0 ? 0 : sound.sampleCount / sound.sampleRate;
    if (seconds == 0)
        seconds = 1;
    MergeMp3RowTexts row;
    row[kMergeMp3Number] = std::to_string(number);
    row[kMergeMp3File] = files::FileName(sound.path);
    row[kMergeMp3Time] = HoursMinutesSeconds(seconds);
    row[kMergeMp3Rate] = Kilohertz(sound.sampleRate);
    row[kMergeMp3Type] = ChannelsText(sound.channels);
    row[kMergeMp3Bits] = std::to_string(sound.bitsPerSample);
    row[kMergeMp3Path] = sound.path;
    return row;
}

MergeSourceRowTexts MakeMergeSourceRowTexts(std::size_t number, const SourceFile& source)
{
    MergeSourceRowTexts row;
    row[kMergeSourceNumber] = std::to_string(number);
    row[kMergeSourceFile] = files::FileName(source.path);
    row[kMergeSourceSounds] = texts::SoundCount(source.outputs.size());
    row[kMergeSourcePath] = source.path;
    return row;
}

} // namespace wavelory

#include "app/RowTexts.h"

#include "app/Texts.h"
#include "core/common/Concat.h"
#include "core/common/FileSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>

namespace wavelory {
namespace {

std::string TwoDigits(std::uint64_t value)
{
    return value < 10 ? Concat("0", std::to_string(value)) : std::to_string(value);
}

// Widths, heights and frame rates above this are damage, not facts.
constexpr double kMaxVideoMeasure = 65535;
// Nor is a duration of more than a few years.
constexpr double kMaxVideoSeconds = 1e9;

// A property of a video's metadata rounded to a whole number; nothing when
// it is missing, rounds to zero or is out of reach.
std::optional<std::int64_t> WholeMeasure(std::optional<double> value)
{
    if (!value || !(*value < kMaxVideoMeasure))
        return std::nullopt;
    const auto whole = static_cast<std::int64_t>(std::lround(*value));
    return whole > 0 ? std::optional(whole) : std::nullopt;
}

// A video's cells show what its metadata and its last tag tell, in the
// texts a movie's cells use. Frames stay blank: a video's metadata names no
// frame count, and a duration times a frame rate only guesses at one. Blank
// number cells sort as zero, where a blank always sorted among numbers, and
// a blank length before all.
void FillVideoCells(SourceRowTexts& row, const FlvGlance& video)
{
    for (const SourceColumn column : {kSourceDimension, kSourceRate, kSourceFrames})
        row[column].value = std::int64_t{0};
    const FlvMetadata metadata = video.metadata.value_or(FlvMetadata{});
    const std::optional<std::int64_t> width = WholeMeasure(metadata.width);
    const std::optional<std::int64_t> height = WholeMeasure(metadata.height);
    if (width && height)
        row[kSourceDimension] = {std::to_string(*width) + " x " + std::to_string(*height), *width};
    if (const std::optional<std::int64_t> rate = WholeMeasure(metadata.frameRate))
        row[kSourceRate] = {std::to_string(*rate) + " Hz", *rate};
    if (const std::optional<double> duration = video.Duration();
        duration && *duration < kMaxVideoSeconds) {
        const std::uint64_t seconds = WholeSeconds(*duration);
        row[kSourceLength] = {MinutesSeconds(seconds), static_cast<std::int64_t>(seconds)};
    }
}

} // namespace

std::uint64_t WholeSeconds(std::uint64_t count, std::uint64_t perSecond)
{
    return perSecond == 0 ? 0 : count / perSecond;
}

std::uint64_t WholeSeconds(double seconds)
{
    // 2^64, the first double past the largest count of seconds.
    constexpr double kBeyond = 18446744073709551616.0;
    if (!(seconds > 0))
        return 0;
    return seconds < kBeyond ? static_cast<std::uint64_t>(seconds)
                             : std::numeric_limits<std::uint64_t>::max();
}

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

const char* FormatName(OutputFormat format)
{
    switch (format) {
    case OutputFormat::Mp3:
        return "MP3";
    case OutputFormat::Flac:
        return "FLAC";
    case OutputFormat::Aac:
        return "AAC";
    case OutputFormat::Wav:
        break;
    }
    return "WAV";
}

std::string ChannelsText(std::uint16_t channels)
{
    return channels == 1 ? "Mono" : "Stereo";
}

SourceRowTexts MakeSourceRowTexts(std::size_t number, const std::string& path,
    const SourceDetails& details, const std::string& entry)
{
    SourceRowTexts row;
    row[kSourceNumber] = NumberCell(static_cast<std::int64_t>(number));
    row[kSourceFile] = TextCell(texts::SourceName(files::FileName(path), entry));
    row[kSourceStatus] = TextCell({});
    row[kSourceVersion] = NumberCell(details.version);
    if (details.kind == SourceKind::Swf) {
        const SwfMovieInfo& movie = details.movie;
        row[kSourceDimension] = {
            std::to_string(movie.width) + " x " + std::to_string(movie.height), movie.width};
        // Counted in 256ths of a frame, as the header gives the rate.
        const std::uint64_t seconds = WholeSeconds(std::uint64_t{movie.frameCount} * 256,
            std::uint64_t{movie.frameRate} * 256 + movie.frameRateFraction);
        row[kSourceLength] = {MinutesSeconds(seconds), static_cast<std::int64_t>(seconds)};
        row[kSourceRate] = {std::to_string(movie.frameRate) + " Hz", movie.frameRate};
        row[kSourceFrames] = NumberCell(movie.frameCount);
    } else {
        FillVideoCells(row, details.video);
    }
    row[kSourcePath] = TextCell(texts::SourceName(path, entry));
    return row;
}

OutputRowTexts MakeOutputRowTexts(std::size_t number, const ExtractedSound& sound)
{
    const std::uint64_t seconds = WholeSeconds(sound.sampleCount, sound.sampleRate);
    OutputRowTexts row;
    row[kOutputNumber] = NumberCell(static_cast<std::int64_t>(number));
    row[kOutputFile] = TextCell(sound.onDisk ? files::FileName(sound.path) : sound.path);
    row[kOutputFormat] = TextCell(std::string(FormatName(sound.format)));
    row[kOutputLength] = {MinutesSeconds(seconds), static_cast<std::int64_t>(seconds)};
    row[kOutputBits] = NumberCell(sound.bitsPerSample);
    row[kOutputFrequency] = {Kilohertz(sound.sampleRate), sound.sampleRate};
    row[kOutputChannels] = TextCell(ChannelsText(sound.channels));
    row[kOutputPath] = TextCell(sound.path);
    return row;
}

MergeMp3RowTexts MakeMergeMp3RowTexts(std::size_t number, const ExtractedSound& sound)
{
    // Rounded down as in the main window; only a sound shorter than a
    // second, or of unknown rate, shows one second rather than none.
    const std::uint64_t seconds =
        std::max<std::uint64_t>(WholeSeconds(sound.sampleCount, sound.sampleRate), 1);
    MergeMp3RowTexts row;
    row[kMergeMp3Number] = TextCell(std::to_string(number));
    row[kMergeMp3File] = TextCell(files::FileName(sound.path));
    row[kMergeMp3Time] = TextCell(HoursMinutesSeconds(seconds));
    row[kMergeMp3Rate] = TextCell(Kilohertz(sound.sampleRate));
    row[kMergeMp3Type] = TextCell(ChannelsText(sound.channels));
    row[kMergeMp3Bits] = TextCell(std::to_string(sound.bitsPerSample));
    row[kMergeMp3Path] = TextCell(sound.path);
    return row;
}

MergeSourceRowTexts MakeMergeSourceRowTexts(std::size_t number, const SourceFile& source)
{
    MergeSourceRowTexts row;
    row[kMergeSourceNumber] = TextCell(std::to_string(number));
    // Named as in the main window, an archive's entries by their inner path.
    const std::string entry = source.entry ? source.entry->path : std::string();
    row[kMergeSourceFile] = TextCell(texts::SourceName(files::FileName(source.path), entry));
    row[kMergeSourceSounds] = TextCell(texts::SoundCount(source.outputs.size()));
    row[kMergeSourcePath] = TextCell(texts::SourceNameOf(source));
    return row;
}

} // namespace wavelory

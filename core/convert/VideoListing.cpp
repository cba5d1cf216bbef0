/*
 * Builds what `info` shows of an FLV video by reading the same file twice. FlvReader::Describe
 * first yields the tags' description. A second reader over a duplicated handle then walks the
 * audio track into AudioFacts. AudioFacts decodes up to eight early packets for the real rate and
 * channels, and keeps the last packet and its timestamp so Finish can measure where the audio
 * ends. When that end and the metadata's duration differ by more than a second, ListVideo shows
 * the audio's end and adds a warning.
 */
#include "core/convert/VideoListing.h"

#include "core/flv/FlvReader.h"
#include "core/transcode/SoundSampleCount.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <memory>

namespace wavelory {
namespace {

// Enough frames for a decoder to tell SBR or parametric stereo, which show
// in the first frame, and a few more for any that start late.
constexpr int kDescribedPackets = 8;
// Metadata that is off by less is rounding, not a wrong file.
constexpr double kDurationTolerance = 1.0; // seconds

// Feeds the first packets of the track to one decoder for its rate and
// channels, and keeps the last packet, which a decoder of its own measures
// once the walk is over.
class AudioFacts final : public FlvAudioConsumer {
public:
    bool OnTrack(const SoundDescription& sound) override
    {
        sound_ = sound;
        // The description is also kept in sound_ so that Finish can build a second decoder for the
        // last packet.
        first_ = std::make_unique<SoundSampleCount>(sound);
        return true;
    }

    void OnPacket(const SoundPacket& packet) override
    {
        // A config is stored even after the early decoder stops taking packets, because the
        // last-packet decoder needs it too; a later config replaces an earlier one, and configs
        // neither count toward kDescribedPackets nor set seen_.
        if (packet.kind == SoundPacketKind::AacConfig) {
            config_.assign(packet.data.begin(), packet.data.end());
            if (described_ < kDescribedPackets)
                first_->Add(packet);
            return;
        }
        // Only the first eight sound packets reach the early decoder; the ninth and later ones are
        // not decoded here but still become the remembered last packet.
        if (described_ < kDescribedPackets) {
            first_->Add(packet);
            ++described_;
        }
        // Each sound packet overwrites the one before, so after the walk these hold the final
        // packet's bytes and timestamp.
        last_.assign(packet.data.begin(), packet.data.end());
        lastTimestamp_ = packet.timestamp;
        seen_ = true;
    }

    void Finish(VideoListing& listing)
    {
        // Without an OnTrack call there is no decoder, and the flags' rate and channels already in
        // the listing stand.
        if (!first_)
            return;
        first_->Finish();
        // A decoder that produced no samples leaves the flags' values in place.
        if (first_->Total() != 0) {
            listing.audioRate = first_->SampleRate();
            listing.audioChannels = first_->Channels();
        }
        if (!seen_)
            return;
        // A fresh decoder gets the latest AAC config, if any, and then the last packet alone, so
        // its Total is that one packet's sample count.
        SoundSampleCount last(sound_);
        if (!config_.empty()) {
            SoundPacket config;
            config.kind = SoundPacketKind::AacConfig;
            config.data = config_;
            last.Add(config);
        }
        SoundPacket packet;
        packet.data = last_;
        last.Add(packet);
        last.Finish();
        // For example, a last packet stamped 59,977 ms that decodes to 1024 samples at 44,100 Hz
        // gives 59.977 + 0.0232 ≈ 60.000 s; a zero rate is skipped rather than divided by.
        if (last.Total() != 0 && last.SampleRate() != 0)
            listing.audioEnd =
                lastTimestamp_ / 1000.0 + static_cast<double>(last.Total()) / last.SampleRate();
    }

private:
    SoundDescription sound_;
    std::unique_ptr<SoundSampleCount> first_;
    int described_ = 0;
    std::vector<std::uint8_t> config_;
    std::vector<std::uint8_t> last_;
    std::uint32_t lastTimestamp_ = 0;
    bool seen_ = false;
};

// Formats the metadata's figure for the warning, e.g. "62.0 s".
std::string OneDecimal(double seconds)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.1f s", seconds);
    return text;
}

// Formats the measured audio end for the warning, e.g. "60.00 s".
std::string TwoDecimals(double seconds)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

} // namespace

// The open's error code goes into the refusal on failure; otherwise the open file goes to the File
// overload.
std::optional<VideoListing> ListVideo(
    const std::string& path, ProgressSink& progress, SourceRefusal* refusal)
{
    int error = 0;
    std::optional<File> file = File::OpenForReading(path, &error);
    if (!file) {
        if (refusal)
            *refusal = SourceRefusal::Unreadable(error);
        return std::nullopt;
    }
    return ListVideo(std::move(*file), progress, refusal);
}

std::optional<VideoListing> ListVideo(File file, ProgressSink& progress, SourceRefusal* refusal)
{
    // Each walk reads the file once: the audio takes a reader of its own.
    std::optional<File> second = file.Duplicate();
    // The duplicate must exist before the first reader takes `file` over.
    if (!second) {
        if (refusal)
            *refusal = SourceRefusal::Unreadable(errno);
        return std::nullopt;
    }
    std::optional<FlvReader> reader = FlvReader::Open(std::move(file), refusal);
    if (!reader)
        return std::nullopt;
    std::optional<FlvDescription> description = reader->Describe(progress);
    if (!description)
        return std::nullopt;
    VideoListing listing;
    listing.description = *description;
    // Without an audio track there is no second walk: the rate and channels stay 0 and audioEnd
    // stays empty.
    if (!description->audio)
        return listing;
    // These flag values are the fallback that AudioFacts::Finish overwrites when decoding yields
    // samples.
    listing.audioRate = FlvAudioRate(*description->audio);
    listing.audioChannels = description->audio->Channels();

    reader = FlvReader::Open(std::move(*second), refusal);
    if (!reader)
        return std::nullopt;
    AudioFacts facts;
    // Only the walk's cancelled flag is checked; whatever packets it delivered are used.
    if (reader->Walk(facts, progress).cancelled)
        return std::nullopt;
    facts.Finish(listing);
    if (!listing.audioEnd)
        return listing;

    FlvDescription& shown = listing.description;
    // Only a metadata duration is compared, e.g. 62.0 against 60.00 differs by 2 s, so 60.00 is
    // shown with source AudioEnd, while 60.5 against 60.00 keeps 60.5.
    switch (shown.durationSource) {
    case FlvDescription::DurationSource::Metadata:
        if (std::abs(*shown.duration - *listing.audioEnd) > kDurationTolerance) {
            listing.warnings.push_back("the metadata says " + OneDecimal(*shown.duration) +
                ", the audio lasts " + TwoDecimals(*listing.audioEnd) +
                ": the audio's length is shown");
            shown.duration = listing.audioEnd;
            shown.durationSource = FlvDescription::DurationSource::AudioEnd;
        }
        break;
    case FlvDescription::DurationSource::LastAudioTag:
    case FlvDescription::DurationSource::AudioEnd:
    case FlvDescription::DurationSource::None:
        break;
    }
    return listing;
}

} // namespace wavelory

/*
 * Runs the info command: each source argument is probed and then walked, listing a SWF movie's
 * sounds or describing an FLV's audio and video. Each source then prints as readable lines or as
 * one JSON object on standard output. Refused sources and failed reads make the exit code a
 * failure but let the loop go on; an interrupt during a walk ends the command with failure before
 * that source prints. ReadContents fills a Contents record and PrintDetails turns it into text,
 * drawing warnings from whichever listing exists or the refusal reason. An archive entry is opened
 * once by the probe and handed to the walk.
 */
#include "app/RowTexts.h"
#include "app/SourceProbe.h"
#include "app/Texts.h"
#include "cli/Commands.h"
#include "cli/Interrupt.h"
#include "cli/Json.h"
#include "cli/Messages.h"
#include "cli/ResultJson.h"
#include "cli/SourceArguments.h"
#include "core/common/FileSystem.h"
#include "core/convert/ConversionResult.h"
#include "core/convert/SwfSoundList.h"
#include "core/convert/VideoListing.h"
#include "core/flv/FlvReader.h"

#include <cmath>
#include <cstdio>

namespace wavelory::cli {
namespace {

// With json the refusal is also a result line carrying status Rejected and the reason. The
// container and entry keys appear only when an entry path is given, and the error line is printed
// in both modes.
void PrintRefusal(
    bool json, const std::string& path, const std::string& reason, const std::string& entry = {})
{
    if (json) {
        JsonObject object;
        object.Add("source", path);
        if (!entry.empty())
            object.Add("container", "archive").Add("entry", entry);
        object.Add("status", StatusWord(ConversionStatus::Rejected))
            .Add("text", texts::kStatusRejected)
            .Add("reason", reason);
        std::printf("%s\n", object.Text().c_str());
        // Flushed so the result line is written before the error line that follows on standard
        // error.
        std::fflush(stdout);
    }
    // The line with --json is a result; the refusal is an error all the same.
    PrintError(texts::SourceName(path, entry) + ": Rejected (" + reason + ")");
}

// Stops a walk when the user interrupts.
class InterruptProgress final : public ProgressSink {
public:
    void setStageCaption(const std::string&) override { }
    void beginStage(std::uint64_t, const std::string&) override { }
    void reportPosition(std::uint64_t) override { }
    // Captions and positions are dropped; the walk polls this and stops once a stop signal has
    // arrived.
    bool cancelRequested() const override { return InterruptRequested(); }
};

// Seconds to the millisecond.
double Milliseconds(double seconds)
{
    // For example 1.2016 s becomes 1201.6, rounds to 1202, and gives 1.202.
    return std::round(seconds * 1000) / 1000;
}

std::string Seconds(double seconds)
{
    char text[48];
    // Three decimals and a unit, so 1.2016 prints as "1.202 s".
    std::snprintf(text, sizeof text, "%.3f s", seconds);
    return text;
}

std::string CodecName(std::uint8_t codec)
{
    const std::string_view name = FlashCodecName(codec);
    // A codec with no known name prints as "codec " and its number.
    return name.empty() ? "codec " + std::to_string(codec) : std::string(name);
}

// "sound 3 \"intro\": MP3, 44100 Hz, stereo, 16 bits, 52992 samples, 1.202 s, sprite 7"
std::string SoundLine(const SwfSoundEntry& sound)
{
    // Event sounds and binary data are named by their id; every other kind reads "stream" with no
    // id.
    std::string line = sound.kind == SwfSoundEntry::Kind::Event
        ? "sound " + std::to_string(sound.id)
        : sound.kind == SwfSoundEntry::Kind::Binary ? "binary data " + std::to_string(sound.id)
                                                    : "stream";
    if (!sound.linkName.empty())
        line += " \"" + sound.linkName + "\"";
    line += ": " + CodecName(sound.format.codec) + ", " + std::to_string(sound.sampleRate) +
        " Hz, " + (sound.channels == 1 ? "mono" : "stereo") + ", " +
        std::to_string(sound.format.BitsPerSample()) + " bits, " +
        std::to_string(sound.sampleCount) + " samples, " + Seconds(sound.Seconds()) + ", ";
    // The timeline is the main one, a sprite with its id, or a bare "sprite" when no id is known.
    if (!sound.inSprite)
        line += "main timeline";
    else if (sound.spriteId)
        line += "sprite " + std::to_string(*sound.spriteId);
    else
        line += "sprite";
    // The binary data a nested movie's sound is in, innermost first.
    const std::size_t own = sound.kind == SwfSoundEntry::Kind::Binary ? 1 : 0;
    // Walks nested from its last element back to its first; for binary data the last element is
    // skipped. Nested {4, 9, 12} on a binary entry gives ", in binary data 9, in binary data 4".
    for (std::size_t i = sound.nested.size(); i > own; --i)
        line += ", in binary data " + std::to_string(sound.nested[i - 1 - own]);
    return line;
}

std::string SoundJson(const SwfSoundEntry& sound)
{
    // Event and binary entries carry an id and link name (possibly empty); streams get null for
    // both.
    const bool event = sound.kind != SwfSoundEntry::Kind::Stream;
    JsonObject object;
    object.Add("type",
        sound.kind == SwfSoundEntry::Kind::Event        ? "event"
            : sound.kind == SwfSoundEntry::Kind::Binary ? "binary"
                                                        : "stream");
    if (event)
        object.Add("id", std::int64_t{sound.id}).Add("linkName", sound.linkName);
    else
        object.AddNull("id").AddNull("linkName");
    object.Add("format", CodecName(sound.format.codec))
        .Add("codec", std::int64_t{sound.format.codec})
        .Add("sampleRate", std::int64_t{sound.sampleRate})
        .Add("channels", std::int64_t{sound.channels})
        .Add("bitsPerSample", std::int64_t{sound.format.BitsPerSample()})
        .Add("sampleCount", static_cast<std::int64_t>(sound.sampleCount))
        .AddNumber("seconds", Milliseconds(sound.Seconds()))
        .Add("timeline", sound.inSprite ? "sprite" : "main");
    if (sound.spriteId)
        object.Add("spriteId", std::int64_t{*sound.spriteId});
    else
        object.AddNull("spriteId");
    // The nested key is left out when empty, whereas spriteId is always present, null when
    // unknown.
    if (!sound.nested.empty())
        object.AddRaw("nested", NestedJson(sound.nested));
    return object.Text();
}

// "and 16 stream heads without sound", or without "and" for a movie that
// has nothing else: Flash authoring tools put a head in every sprite.
std::string HeadsWithoutSoundText(const SwfSoundListing& listing)
{
    // With no entries and 1 head this gives "1 stream head without sound"; with entries and 16
    // heads it gives "and 16 stream heads without sound".
    const std::uint64_t heads = listing.list.headsWithoutSound();
    return std::string(listing.list.entries().empty() ? "" : "and ") + std::to_string(heads) +
        (heads == 1 ? " stream head" : " stream heads") + " without sound";
}

// What a listing could not show.
std::vector<std::string> ListingWarnings(const SwfSoundListing& listing)
{
    // Warnings come in a fixed order: sounds left out, sounds lost in cut sprites, each
    // unsupported sound, nested notes, then how the walk ended.
    std::vector<std::string> warnings;
    if (listing.list.leftOut() != 0)
        warnings.push_back(std::to_string(listing.list.leftOut()) + " more sounds left out");
    if (listing.list.lostInCutSprites() != 0) {
        warnings.push_back(std::to_string(listing.list.lostInCutSprites()) +
            " sounds in a sprite cut off by the end of the data are not listed");
    }
    for (const auto& [id, codec] : listing.list.unsupported())
        warnings.push_back(
            "sound " + std::to_string(id) + ": " + UnsupportedFormatText(codec) + ", not saved");
    for (const std::string& note : listing.list.nestedNotes())
        warnings.push_back(note);
    if (listing.end == SwfWalkEnd::Failed)
        warnings.push_back(ReadFailureReason(listing.readError));
    else if (listing.end == SwfWalkEnd::TagTooLarge)
        warnings.push_back("a tag is too large to hold in memory");
    return warnings;
}

std::string StringsJson(const std::vector<std::string>& texts)
{
    std::string list = "[";
    for (const std::string& text : texts) {
        // Once the list is longer than "[", an element is already there, so a comma goes before
        // the next.
        if (list.size() > 1)
            list += ',';
        list += JsonString(text);
    }
    return list + "]";
}

std::string AudioText(const VideoListing& listing)
{
    // The codec and bit depth come from the description, while rate and channels come from the
    // listing; any channel count but 1 reads as stereo.
    if (!listing.description.audio)
        return "none";
    const FlashSoundFormat& audio = *listing.description.audio;
    return CodecName(audio.codec) + ", " + std::to_string(listing.audioRate) + " Hz, " +
        (listing.audioChannels == 1 ? "mono" : "stereo") + ", " +
        std::to_string(audio.BitsPerSample()) + " bits";
}

std::string VideoText(const FlvDescription& video)
{
    if (!video.video)
        return "none";
    std::string text = FlvVideoCodecName(*video.video);
    const std::optional<FlvMetadata>& metadata = video.metadata;
    // The size appears only when both width and height are known; %g drops trailing zeros, so 640
    // by 360 prints as "640x360 pixels".
    if (metadata && metadata->width && metadata->height) {
        char size[64];
        std::snprintf(size, sizeof size, ", %gx%g pixels", *metadata->width, *metadata->height);
        text += size;
    }
    if (metadata && metadata->frameRate) {
        char rate[48];
        std::snprintf(rate, sizeof rate, ", %g fps", *metadata->frameRate);
        text += rate;
    }
    return text;
}

std::string DurationText(const FlvDescription& video)
{
    // The duration value is read only for the three known sources; None prints "unknown".
    switch (video.durationSource) {
    case FlvDescription::DurationSource::Metadata:
        return Seconds(*video.duration) + " (from the metadata)";
    case FlvDescription::DurationSource::LastAudioTag:
        return Seconds(*video.duration) + " (from the last audio tag)";
    case FlvDescription::DurationSource::AudioEnd:
        return Seconds(*video.duration) + " (where the audio ends)";
    case FlvDescription::DurationSource::None:
        break;
    }
    return "unknown";
}

void AddVideoJson(JsonObject& object, const VideoListing& listing)
{
    const FlvDescription& video = listing.description;
    if (video.audio) {
        const FlashSoundFormat& audio = *video.audio;
        JsonObject track;
        track.Add("format", CodecName(audio.codec))
            .Add("codec", std::int64_t{audio.codec})
            .Add("sampleRate", std::int64_t{listing.audioRate})
            .Add("channels", std::int64_t{listing.audioChannels})
            .Add("bitsPerSample", std::int64_t{audio.BitsPerSample()});
        object.AddRaw("audio", track.Text());
    } else {
        object.AddNull("audio");
    }
    if (video.video) {
        // A missing metadata block becomes a default FlvMetadata, so each field is read the same
        // way whether or not metadata exists.
        const FlvMetadata metadata = video.metadata.value_or(FlvMetadata());
        const auto addOptional = [](JsonObject& to, const char* key, std::optional<double> value) {
            if (value)
                to.AddNumber(key, *value);
            else
                to.AddNull(key);
        };
        JsonObject track;
        track.Add("format", FlvVideoCodecName(*video.video));
        // The numeric codec id is given only when the codec has no FourCC; a FourCC codec gets
        // null.
        if (video.video->fourCc == 0)
            track.Add("codec", std::int64_t{video.video->id});
        else
            track.AddNull("codec");
        addOptional(track, "width", metadata.width);
        addOptional(track, "height", metadata.height);
        addOptional(track, "frameRate", metadata.frameRate);
        object.AddRaw("video", track.Text());
    } else {
        object.AddNull("video");
    }
    // Both duration keys are always written, each null when the source is unknown.
    switch (video.durationSource) {
    case FlvDescription::DurationSource::Metadata:
        object.AddNumber("duration", Milliseconds(*video.duration)).Add("durationFrom", "metadata");
        break;
    case FlvDescription::DurationSource::LastAudioTag:
        object.AddNumber("duration", Milliseconds(*video.duration))
            .Add("durationFrom", "last audio tag");
        break;
    case FlvDescription::DurationSource::AudioEnd:
        object.AddNumber("duration", Milliseconds(*video.duration)).Add("durationFrom", "audio");
        break;
    case FlvDescription::DurationSource::None:
        object.AddNull("duration").AddNull("durationFrom");
        break;
    }
}

// What the walk of a source found; false when the user interrupted it.
struct Contents {
    // Set for a SWF source; its walk may have ended early and still keep what it listed.
    std::optional<SwfSoundListing> movie;
    // Set for an FLV source that could be read.
    std::optional<VideoListing> video;
    std::string reason; // why neither could be read
    // A read of the file failed: the source counts as failed.
    bool failed = false;
};

// Returns false only when an interrupt stopped the walk; every other outcome fills contents and
// returns true. An opened archive entry is moved into the walk; otherwise the walk opens the path
// itself.
bool ReadContents(
    const std::string& path, SourceKind kind, Contents& contents, std::optional<File> opened = {})
{
    InterruptProgress progress;
    SourceRefusal refusal;
    if (kind == SourceKind::Swf) {
        contents.movie = opened ? ListSwfSounds(std::move(*opened), progress, &refusal)
                                : ListSwfSounds(path, progress, &refusal);
        // A cancelled walk prints nothing, so the caller can stop at once.
        if (contents.movie && contents.movie->end == SwfWalkEnd::Cancelled)
            return false;
        if (!contents.movie)
            contents.reason =
                refusal.unreadable ? ReadFailureReason(refusal.error) : "not a SWF movie";
        // A SWF whose walk failed partway keeps its partial listing but still counts as failed.
        contents.failed = !contents.movie || contents.movie->end == SwfWalkEnd::Failed;
        return true;
    }
    contents.video = opened ? ListVideo(std::move(*opened), progress, &refusal)
                            : ListVideo(path, progress, &refusal);
    // With no listing and no interrupt, the FLV is refused or unreadable and counts as failed.
    if (!contents.video && !InterruptRequested()) {
        contents.reason =
            refusal.unreadable ? ReadFailureReason(refusal.error) : "not an FLV video";
        contents.failed = true;
        return true;
    }
    // Here a listing that exists means true, and an absent one can only mean an interrupt, hence
    // false.
    return contents.video.has_value();
}

void PrintDetails(bool json, std::size_t number, const std::string& path,
    const SourceDetails& details, const Contents& contents, const std::string& entry)
{
    // Reuses the source list's column texts, so version, size, rate, frames and length read the
    // same as in the list.
    const SourceRowTexts row = MakeSourceRowTexts(number, path, details, entry);
    const std::string named = texts::SourceName(path, entry) +
        (details.container == SourceContainer::Projector ? " (projector)" : "");
    std::vector<std::string> warnings;
    // When neither listing exists, the refusal reason is the single warning.
    if (contents.movie)
        warnings = ListingWarnings(*contents.movie);
    else if (contents.video)
        warnings = contents.video->warnings;
    else
        warnings.push_back(contents.reason);
    if (!json) {
        if (details.kind == SourceKind::Swf) {
            std::printf("%s: SWF version %s, %s pixels, %s, %s frames, length %s\n", named.c_str(),
                row[kSourceVersion].text.c_str(), row[kSourceDimension].text.c_str(),
                row[kSourceRate].text.c_str(), row[kSourceFrames].text.c_str(),
                row[kSourceLength].text.c_str());
            if (contents.movie) {
                for (const SwfSoundEntry& sound : contents.movie->list.entries())
                    std::printf("    %s\n", SoundLine(sound).c_str());
                const std::uint64_t heads = contents.movie->list.headsWithoutSound();
                // "no sound" appears only when there are no entries and no heads; otherwise the
                // heads line, if any, follows the entries.
                if (contents.movie->list.entries().empty() && heads == 0)
                    std::printf("    no sound\n");
                else if (heads != 0)
                    std::printf("    %s\n", HeadsWithoutSoundText(*contents.movie).c_str());
            }
        } else {
            std::printf("%s: FLV version %s\n", named.c_str(), row[kSourceVersion].text.c_str());
            if (contents.video) {
                std::printf("    audio: %s\n    video: %s\n    duration: %s\n",
                    AudioText(*contents.video).c_str(),
                    VideoText(contents.video->description).c_str(),
                    DurationText(contents.video->description).c_str());
            }
        }
        for (const std::string& warning : warnings)
            std::printf("    warning: %s\n", warning.c_str());
        return;
    }
    JsonObject object;
    object.Add("source", path);
    // The container key appears only when ContainerWord gives a word for this container.
    if (const std::optional<const char*> word = ContainerWord(details.container))
        object.Add("container", *word);
    if (!entry.empty())
        object.Add("entry", entry);
    object.Add("kind", details.kind == SourceKind::Swf ? "swf" : "flv")
        .Add("version", std::int64_t{details.version});
    if (details.kind == SourceKind::Swf) {
        object.Add("width", std::int64_t{details.movie.width})
            .Add("height", std::int64_t{details.movie.height})
            .Add("frameRate", std::int64_t{details.movie.frameRate})
            .Add("frameCount", std::int64_t{details.movie.frameCount})
            .Add("length", row[kSourceLength].text);
        // A SWF always gets a sounds array, empty when there is no listing, and
        // streamHeadsWithoutSound is 0 then.
        std::string sounds = "[";
        if (contents.movie) {
            for (const SwfSoundEntry& sound : contents.movie->list.entries()) {
                if (sounds.size() > 1)
                    sounds += ',';
                sounds += SoundJson(sound);
            }
        }
        object.AddRaw("sounds", sounds + "]");
        object.Add("streamHeadsWithoutSound",
            static_cast<std::int64_t>(
                contents.movie ? contents.movie->list.headsWithoutSound() : 0));
    } else if (contents.video) {
        AddVideoJson(object, *contents.video);
    }
    object.AddRaw("warnings", StringsJson(warnings));
    std::printf("%s\n", object.Text().c_str());
}

} // namespace

// Numbers count only sources that passed the probe, so refused ones leave no gap in the numbering.
int RunInfo(const Options& options)
{
    bool allAccepted = true;
    std::size_t number = 0;
    for (const SourceArgument& source : ExpandSourceArguments(options.paths)) {
        // Checked before each source, so a signal between sources also stops the run.
        if (InterruptRequested())
            return kExitFailure;
        const std::string& path = source.path;
        const std::string entry = source.EntryPath();
        if (!source.refusal.empty()) {
            allAccepted = false;
            PrintRefusal(options.json, path, source.refusal, entry);
            continue;
        }
        // An archive's entry is read into memory once, for the probe and the walk.
        std::optional<File> opened;
        ProbeOutcome outcome;
        if (source.entry) {
            // The entry probe fills opened with the entry's data; a plain path leaves it empty and
            // the walk opens the file again.
            outcome = ProbeEntry(path, *source.entry, nullptr, &opened);
        } else {
            outcome = ProbeSource(path);
        }
        if (!outcome.details) {
            allAccepted = false;
            PrintRefusal(options.json, path, outcome.reason, entry);
            continue;
        }
        Contents contents;
        if (!ReadContents(path, outcome.details->kind, contents, std::move(opened)))
            return kExitFailure;
        PrintDetails(options.json, ++number, path, *outcome.details, contents, entry);
        if (contents.failed)
            allAccepted = false;
    }
    return allAccepted ? kExitSuccess : kExitFailure;
}

} // namespace wavelory::cli

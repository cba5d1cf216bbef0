/*
 * Builds the one-line JSON texts that report a source: JsonLine for a finished conversion and
 * LinkingLine for outputs about to be linked, both beginning with the source path and its place in
 * a container. JsonLine nests a list of warnings and a list of outputs, each output an object of
 * format, sizes, duration and provenance put together by the helpers above it. Lists are assembled
 * as raw text and handed to AddRaw, so each element must already be JSON: strings pass through
 * JsonString, numbers through std::to_string.
 */
#include "cli/ResultJson.h"

#include "app/Texts.h"
#include "cli/Json.h"
#include "core/convert/SoundOutput.h"

#include <cmath>

namespace wavelory::cli {
namespace {

// Seconds to the millisecond; null when the rate is unknown.
void AddSeconds(JsonObject& object, const ExtractedSound& sound)
{
    // A zero rate would divide by zero, so the member is written as null and no duration is made
    // up.
    if (sound.sampleRate == 0) {
        object.AddNull("seconds");
        return;
    }
    // Rounded to thousandths: 100000 samples at 44100 Hz are 2.26757... seconds, written as 2.268.
    const double seconds = static_cast<double>(sound.sampleCount) / sound.sampleRate;
    object.AddNumber("seconds", std::round(seconds * 1000) / 1000);
}

// Which sound an output holds: its id (none for streams and videos), type,
// link name and timeline ("main" or the sprite's id).
void AddProvenance(JsonObject& object, const ExtractedSound& sound)
{
    // A missing id is written as null rather than left out, so every output object carries the
    // same members.
    if (sound.soundId)
        object.Add("id", std::int64_t{*sound.soundId});
    else
        object.AddNull("id");
    object.Add("type", SoundTypeWord(sound.type));
    if (sound.linkName.empty())
        object.AddNull("linkName");
    else
        object.Add("linkName", sound.linkName);
    // The video test comes before the timeline id, so a video's timeline is null even when an id
    // is set.
    if (sound.type == SoundType::Video)
        object.AddNull("timeline");
    else if (sound.timeline)
        object.Add("timeline", std::int64_t{*sound.timeline});
    else
        object.Add("timeline", "main");
    // Only a sound of binary data has the path to it.
    if (!sound.nested.empty())
        object.AddRaw("nested", NestedJson(sound.nested));
}

std::string OutputsJson(const std::vector<ExtractedSound>& outputs)
{
    std::string list = "[";
    for (const ExtractedSound& sound : outputs) {
        // The list holds only "[" until its first element is added, so a size above one means a
        // comma must go before the next element.
        if (list.size() > 1)
            list += ",";
        JsonObject output;
        // The format word is the format's extension with its first character dropped.
        output.Add("path", sound.path)
            .Add("format", ExtensionOf(sound.format).substr(1))
            .Add("channels", std::int64_t{sound.channels})
            .Add("bitsPerSample", std::int64_t{sound.bitsPerSample})
            .Add("sampleRate", std::int64_t{sound.sampleRate})
            .Add("sampleCount", std::int64_t{sound.sampleCount});
        AddSeconds(output, sound);
        output.Add("onDisk", sound.onDisk);
        AddProvenance(output, sound);
        // Unlike the other members, the hash is left out entirely when it was not computed.
        if (!sound.sha256.empty())
            output.Add("sha256", sound.sha256);
        list += output.Text();
    }
    return list + "]";
}

std::string WarningsJson(const ConversionResult& result)
{
    std::string list = "[";
    for (const std::string& warning : result.warnings) {
        if (list.size() > 1)
            list += ",";
        // Each warning is quoted and escaped by JsonString before it joins the raw list.
        list += JsonString(warning);
    }
    return list + "]";
}

void AddStamp(JsonObject& object, const std::optional<FileStamp>& stamp)
{
    // Size and modification time always appear together, either both as numbers or both as null.
    if (stamp)
        object.Add("size", stamp->size).Add("mtime", stamp->mtime);
    else
        object.AddNull("size").AddNull("mtime");
}

// Where in its file the source is, when not the file itself.
void AddPlace(JsonObject& object, const SourcePlace& place)
{
    // A file of its own has no container word, so the member is left out rather than written as
    // null; the entry is added only when it is set.
    if (const std::optional<const char*> word = ContainerWord(place.container))
        object.Add("container", *word);
    if (!place.entry.empty())
        object.Add("entry", place.entry);
}

} // namespace

// Uses the same comma rule as OutputsJson, writing the ids as plain decimal numbers in the order
// given.
std::string NestedJson(const std::vector<std::uint16_t>& ids)
{
    std::string list = "[";
    for (const std::uint16_t id : ids) {
        if (list.size() > 1)
            list += ",";
        list += std::to_string(id);
    }
    return list + "]";
}

std::optional<const char*> ContainerWord(SourceContainer container)
{
    switch (container) {
    case SourceContainer::Projector:
        return "projector";
    case SourceContainer::Archive:
        return "archive";
    case SourceContainer::None:
        break;
    }
    return std::nullopt;
}

std::string JsonLine(const std::string& path, std::optional<const char*> kind,
    const ConversionResult& result, const std::optional<FileStamp>& stamp,
    const std::string& optionsJson, const SourcePlace& place)
{
    // Members come in a fixed order: source and place, kind, status, count of sounds, text,
    // reason, warnings, outputs, stamp, hash, options.
    JsonObject object;
    object.Add("source", path);
    AddPlace(object, place);
    if (kind)
        object.Add("kind", *kind);
    else
        object.AddNull("kind");
    object.Add("status", StatusWord(result.status))
        .Add("sounds", static_cast<std::int64_t>(result.outputs.size()))
        .Add("text", texts::StatusText(result));
    // An empty reason is written as null, never as an empty string.
    if (result.reason.empty())
        object.AddNull("reason");
    else
        object.Add("reason", result.reason);
    object.AddRaw("warnings", WarningsJson(result)).AddRaw("outputs", OutputsJson(result.outputs));
    AddStamp(object, stamp);
    if (!result.sourceSha256.empty())
        object.Add("sha256", result.sourceSha256);
    // optionsJson is inserted as it is, so the caller must pass valid JSON text.
    object.AddRaw("options", optionsJson);
    return object.Text();
}

std::string LinkingLine(const std::string& path, const std::optional<FileStamp>& stamp,
    const std::string& optionsJson, const std::vector<std::string>& paths, const SourcePlace& place)
{
    JsonObject object;
    object.Add("source", path);
    AddPlace(object, place);
    // A linking line has no kind, reason or outputs; its status word and the planned list are what
    // set it apart from a result line.
    object.Add("status", kLinkingStatus);
    AddStamp(object, stamp);
    object.AddRaw("options", optionsJson);
    // Each planned name is quoted on its own, in the order given.
    std::string planned = "[";
    for (const std::string& name : paths) {
        if (planned.size() > 1)
            planned += ",";
        planned += JsonString(name);
    }
    object.AddRaw("planned", planned + "]");
    return object.Text();
}

} // namespace wavelory::cli

/*
 * Reads an output file's provenance tags back through TagLib, with one branch per format. MP3 tags
 * come from the ID3v2 tag's TIT2 and TPE1 and two TXXX frames, FLAC tags from the Xiph comment,
 * and WAV tags from the INFO chunk. The helpers turn each lookup into an optional UTF-8 string,
 * nullopt when the frame or field is absent.
 */
#include "tests/support/OutputTagReader.h"

#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

namespace wavelory::test {
namespace {

std::string Utf8(const TagLib::String& text)
{
    // true asks TagLib for UTF-8 rather than Latin-1.
    return text.to8Bit(true);
}

std::optional<std::string> Field(const TagLib::Ogg::FieldListMap& fields, const char* name)
{
    const auto found = fields.find(name);
    if (found == fields.end() || found->second.isEmpty())
        return std::nullopt;
    // Of several values for one field, only the first is kept.
    return Utf8(found->second.front());
}

std::optional<std::string> Frame(TagLib::ID3v2::Tag& tag, const char* id)
{
    const TagLib::ID3v2::FrameList& frames = tag.frameListMap()[id];
    if (frames.isEmpty())
        return std::nullopt;
    // Of several frames with this id, only the first counts.
    return Utf8(frames.front()->toString());
}

std::optional<std::string> UserText(TagLib::ID3v2::Tag& tag, const char* description)
{
    const TagLib::ID3v2::UserTextIdentificationFrame* frame =
        TagLib::ID3v2::UserTextIdentificationFrame::find(&tag, description);
    // The description, then the values.
    if (!frame || frame->fieldList().size() < 2)
        return std::nullopt;
    return Utf8(frame->fieldList()[1]);
}

std::optional<std::string> InfoField(const TagLib::RIFF::Info::Tag& tag, const char* id)
{
    const TagLib::String text = tag.fieldText(id);
    // A field that is present but empty reads as missing, the same as an absent one.
    return text.isEmpty() ? std::nullopt : std::optional(Utf8(text));
}

} // namespace

std::optional<ReadBackTags> ReadOutputTags(const std::string& path, OutputFormat format)
{
    ReadBackTags tags;
    switch (format) {
    case OutputFormat::Mp3: {
        // false: only the tags are read, not the audio properties.
        TagLib::MPEG::File mp3(path.c_str(), false);
        if (!mp3.isValid() || !mp3.hasID3v2Tag())
            return std::nullopt;
        TagLib::ID3v2::Tag& tag = *mp3.ID3v2Tag();
        // Only the major version is kept, e.g. 4 for an ID3v2.4 tag.
        tags.id3v2Version = tag.header()->majorVersion();
        tags.title = Frame(tag, "TIT2");
        tags.artist = Frame(tag, "TPE1");
        tags.source = UserText(tag, "WAVELORY_SOURCE");
        tags.sound = UserText(tag, "WAVELORY_SOUND");
        return tags;
    }
    case OutputFormat::Flac: {
        TagLib::FLAC::File flac(path.c_str(), false);
        if (!flac.isValid() || !flac.hasXiphComment())
            return std::nullopt;
        const TagLib::Ogg::FieldListMap& fields = flac.xiphComment()->fieldListMap();
        tags.title = Field(fields, "TITLE");
        tags.source = Field(fields, "WAVELORY_SOURCE");
        tags.sound = Field(fields, "WAVELORY_SOUND");
        return tags;
    }
    case OutputFormat::Wav: {
        TagLib::RIFF::WAV::File wav(path.c_str(), false);
        if (!wav.isValid() || !wav.hasInfoTag())
            return std::nullopt;
        const TagLib::RIFF::Info::Tag& info = *wav.InfoTag();
        tags.title = InfoField(info, "INAM");
        tags.source = InfoField(info, "ISRC");
        tags.sound = InfoField(info, "ICMT");
        return tags;
    }
    // No tag is read for AAC output, so this format always gives nullopt.
    case OutputFormat::Aac:
        break;
    }
    return std::nullopt;
}

} // namespace wavelory::test

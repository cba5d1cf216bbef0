/*
 * Writes the title, source and sound texts into a finished output through TagLib. WriteOutputTags
 * wraps the open file in a FileDescriptorStream and picks the writer for the format. Each writer
 * parses the file from that stream, replaces or adds its fields, and saves through the same
 * stream. Every text goes through TagText first. A save counts only if TagLib reports success and
 * the stream saw no failure.
 */
#include "core/transcode/OutputTags.h"

#include "core/common/Utf8.h"
#include "core/transcode/FileDescriptorStream.h"

#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/mpegfile.h>
#include <taglib/textidentificationframe.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

namespace wavelory {
namespace {

constexpr const char* kSourceField = "WAVELORY_SOURCE";
constexpr const char* kSoundField = "WAVELORY_SOUND";

// `text` as valid UTF-8 of at most kMaxOutputTagText bytes, cut at a
// character's edge.
TagLib::String TagText(std::string_view text)
{
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    // Walks the text a character at a time. A byte below 0x80 is one character; where
    // Utf8SequenceLength gives 0, the byte becomes the three-byte replacement and the walk moves
    // on by one byte. Stopping before the character that would pass the limit keeps the cut on a
    // character's edge: with 4094 bytes kept and a three-byte character next, 4097 > 4096, so 4094
    // bytes are returned.
    std::string valid;
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = byte < 0x80 ? 1 : Utf8SequenceLength(text, at);
        const std::string_view character = length == 0 ? kReplacement : text.substr(at, length);
        if (valid.size() + character.size() > kMaxOutputTagText)
            break;
        valid += character;
        at += length == 0 ? 1 : length;
    }
    return TagLib::String(valid, TagLib::String::UTF8);
}

void SetUserText(TagLib::ID3v2::Tag& tag, const char* description, const std::string& value)
{
    // Any earlier TXXX frame with this description is dropped first, so the tag ends up with one
    // frame per field; TagLib owns the added frame.
    if (TagLib::ID3v2::UserTextIdentificationFrame* old =
            TagLib::ID3v2::UserTextIdentificationFrame::find(&tag, description))
        tag.removeFrame(old);
    tag.addFrame(new TagLib::ID3v2::UserTextIdentificationFrame(
        description, TagLib::StringList(TagText(value)), TagLib::String::UTF8));
}

bool TagMp3(FileDescriptorStream& stream, const OutputTags& tags)
{
    TagLib::MPEG::File mp3(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!mp3.isValid())
        return false;
    // ID3v2Tag(true) creates an empty tag when the file has none.
    TagLib::ID3v2::Tag& tag = *mp3.ID3v2Tag(true);
    if (!tags.title.empty()) {
        // An empty title leaves any TIT2 the file brought untouched.
        tag.removeFrames("TIT2");
        auto* title = new TagLib::ID3v2::TextIdentificationFrame("TIT2", TagLib::String::UTF8);
        title->setText(TagText(tags.title));
        tag.addFrame(title);
    }
    SetUserText(tag, kSourceField, tags.source);
    SetUserText(tag, kSoundField, tags.sound);
    // Only the ID3v2 tag is written; an ID3v1 or APE tag a copied MP3 ends
    // with stays as it is.
    return mp3.save(TagLib::MPEG::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4,
        TagLib::File::DoNotDuplicate);
}

bool TagFlac(FileDescriptorStream& stream, const OutputTags& tags)
{
    TagLib::FLAC::File flac(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    if (!flac.isValid())
        return false;
    TagLib::Ogg::XiphComment& comment = *flac.xiphComment(true);
    // addField replaces a field of the same name by default, so tagging again leaves one of each.
    if (!tags.title.empty())
        comment.addField("TITLE", TagText(tags.title));
    comment.addField(kSourceField, TagText(tags.source));
    comment.addField(kSoundField, TagText(tags.sound));
    return flac.save();
}

bool TagWav(FileDescriptorStream& stream, const OutputTags& tags)
{
    TagLib::RIFF::WAV::File wav(&stream, false);
    if (!wav.isValid())
        return false;
    TagLib::RIFF::Info::Tag& info = *wav.InfoTag();
    if (!tags.title.empty())
        info.setFieldText("INAM", TagText(tags.title));
    info.setFieldText("ISRC", TagText(tags.source));
    info.setFieldText("ICMT", TagText(tags.sound));
    // StripOthers removes the other tag types TagLib knows in a WAV, so the INFO chunk remains as
    // its only tag.
    return wav.save(TagLib::RIFF::WAV::File::Info, TagLib::File::StripOthers);
}

} // namespace

bool WriteOutputTags(File& file, OutputFormat format, const OutputTags& tags)
{
    FileDescriptorStream stream(file);
    bool saved = true;
    switch (format) {
    case OutputFormat::Mp3:
        saved = TagMp3(stream, tags);
        break;
    case OutputFormat::Flac:
        saved = TagFlac(stream, tags);
        break;
    case OutputFormat::Wav:
        saved = TagWav(stream, tags);
        break;
    case OutputFormat::Aac:
        break;
    }
    // AAC leaves `saved` true, so its result depends only on the stream.
    return saved && !stream.Failed();
}

} // namespace wavelory

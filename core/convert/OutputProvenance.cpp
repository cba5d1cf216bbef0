/*
 * Builds the text that tells which sound of its source an output is. Finishes an output file by
 * writing the tags the request asks for, then hashing the whole file, so the digest covers the
 * tags. Also hashes a source file whole.
 */
#include "core/convert/OutputProvenance.h"

#include "core/common/FileSystem.h"
#include "core/common/Sha256.h"
#include "core/transcode/OutputTags.h"

namespace wavelory {

std::string SoundTagText(const ExtractedSound& record)
{
    // Appended piece by piece: "a" + std::to_string(n) here trips a false
    // -Wrestrict of GCC 12 at -O3.
    std::string text(SoundTypeWord(record.type));
    if (record.soundId) {
        text += ' ';
        text += std::to_string(*record.soundId);
    }
    if (record.timeline) {
        text += " in sprite ";
        text += std::to_string(*record.timeline);
    }
    // Outermost last, as one reads "sound 3 in binary data 12".
    for (auto id = record.nested.rbegin(); id != record.nested.rend(); ++id) {
        text += " in binary data ";
        text += std::to_string(*id);
    }
    return text;
}

bool FinishOutput(File& file, ExtractedSound& record, const ConversionRequest& request)
{
    if (request.tag &&
        !WriteOutputTags(file, record.format,
            {record.linkName, files::FileName(request.path), SoundTagText(record)}))
        return false;
    // The hash is taken only after the tags are written, so it matches the final file.
    if (request.checksums) {
        std::optional<std::string> digest = Sha256OfFile(file);
        if (!digest)
            return false;
        record.sha256 = std::move(*digest);
    }
    return true;
}

std::string SourceSha256(const std::string& path)
{
    std::optional<File> file = File::OpenForReading(path);
    // A file that cannot be opened and a failed hash both give an empty string.
    if (!file)
        return {};
    file->AdviseSequential();
    return Sha256OfFile(*file).value_or(std::string());
}

} // namespace wavelory

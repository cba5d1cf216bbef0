/*
 * Turns conversion outcomes and system error numbers into the fixed words and sentences the front
 * ends show. Statuses and sound types map to single words. Output errors are sorted into a few
 * plain reasons. Errors that mean a folder takes no files are worded around that folder when one
 * is given.
 */
#include "core/convert/ConversionResult.h"

#include "core/codecs/FlashSoundFormat.h"

#include <cerrno>
#include <system_error>

namespace wavelory {
namespace {

// The system's words for an error number; thread-safe, unlike strerror.
std::string SystemWords(int error)
{
    return std::generic_category().message(error);
}

} // namespace

std::string_view StatusWord(ConversionStatus status)
{
    switch (status) {
    case ConversionStatus::Converted:
        return "converted";
    case ConversionStatus::Partial:
        return "partial";
    case ConversionStatus::Failed:
        return "failed";
    case ConversionStatus::Cancelled:
        return "cancelled";
    case ConversionStatus::Rejected:
        return "rejected";
    }
    // Reached only for a value outside the enumerators, such as one cast from an integer; it reads
    // as failed.
    return "failed";
}

std::string_view SoundTypeWord(SoundType type)
{
    switch (type) {
    case SoundType::Event:
        return "event";
    case SoundType::Stream:
        return "stream";
    case SoundType::Video:
        return "video";
    case SoundType::Binary:
        return "binary";
    }
    // As with statuses, a value outside the enumerators falls back to the first word rather than
    // to nothing.
    return "event";
}

std::string OutputFailureReason(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return "disk full";
    case EROFS:
    case EACCES:
    case EPERM:
        return std::string(kNoNewFilesReason);
    case EMFILE:
    case ENFILE:
        return "too many open files";
    // Zero means the system gave no number, so no system words are appended.
    case 0:
        return "cannot write the output";
    default:
        return "cannot write the output: " + SystemWords(error);
    }
}

bool RefusesNewFiles(int error)
{
    return error == EROFS || error == EACCES || error == EPERM || error == ENOSPC ||
        error == EDQUOT;
}

std::string OutputFailureReason(int error, const std::string& folder)
{
    // ENOSPC takes the folder wording here, where the one-argument form would say "disk full".
    return RefusesNewFiles(error) ? NoNewFilesReason(folder, error) : OutputFailureReason(error);
}

std::string NoNewFilesReason(const std::string& folder, int error)
{
    std::string text = "the output folder " + folder + " takes no new files";
    // With error 0, the sentence ends after "takes no new files", because there are no system
    // words to add.
    if (error != 0)
        text += ": " + SystemWords(error);
    return text;
}

std::string ReadFailureReason(int error)
{
    return error == 0 ? "cannot read the file" : "cannot read the file: " + SystemWords(error);
}

std::string UnsupportedFormatText(std::uint8_t codec)
{
    std::string text = "unsupported sound format " + std::to_string(codec);
    const std::string_view name = FlashCodecName(codec);
    // When FlashCodecName gives an empty name, only the code number is shown.
    if (!name.empty())
        text += " (" + std::string(name) + ")";
    return text;
}

} // namespace wavelory

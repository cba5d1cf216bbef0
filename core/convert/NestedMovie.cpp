/*
 * Opens a movie held inside binary data as an in-memory file and reads it with its own reader. Its
 * copy, plus what the reader may inflate it to, is charged against a memory count that the caller
 * and every nesting level share. Open checks the depth and the room left, then builds the reader
 * within what remains. The private constructor subtracts the charge and the destructor adds it
 * back. The move constructor zeroes the moved-from charge, so the charge is given back only once.
 */
#include "core/convert/NestedMovie.h"

#include "core/common/SourceBounds.h"
#include "core/convert/ConversionResult.h"

#include <algorithm>
#include <utility>

namespace wavelory {

std::string BinaryDataName(std::uint16_t id)
{
    std::string name = "binary data ";
    name += std::to_string(id);
    return name;
}

std::optional<NestedMovie> NestedMovie::Open(std::span<const std::uint8_t> data, std::size_t depth,
    std::uint64_t& memoryLeft, std::string& why)
{
    if (depth >= kMaxNestingDepth) {
        why = "a movie nested more than " + std::to_string(kMaxNestingDepth) + " deep is not read";
        return std::nullopt;
    }
    // Using >= refuses data equal to the room left, so memoryLeft - data.size() below is at least
    // 1 and cannot wrap.
    if (data.size() >= memoryLeft) {
        why = "the nested movie does not fit in the memory left for its source, not read";
        return std::nullopt;
    }
    int error = 0;
    std::optional<File> file = File::InMemory(data, &error);
    if (!file) {
        why = "the nested movie cannot be held: " + ReadFailureReason(error);
        return std::nullopt;
    }
    file->DiscardWhatIsRead();
    // A movie may inflate no further than what is left beside its copy.
    SourceRefusal refusal;
    std::optional<SwfReader> reader =
        SwfReader::Open(std::move(*file), &refusal, memoryLeft - data.size());
    if (!reader) {
        why = "the nested movie cannot be read" +
            (refusal.reason.empty() ? std::string() : ": " + refusal.reason);
        return std::nullopt;
    }
    // The inflation charge is capped at the room left beside the copy. For example, with 100 left,
    // a 30-byte copy and a ProgressTotal of 90, taken is 30 + min(90, 70) = 100, so the count
    // reaches 0 and never goes below it.
    const std::uint64_t taken =
        data.size() + std::min(reader->ProgressTotal(), memoryLeft - data.size());
    return NestedMovie(std::move(*reader), memoryLeft, taken);
}

NestedMovie::NestedMovie(SwfReader reader, std::uint64_t& memoryLeft, std::uint64_t taken)
    : reader_(std::move(reader))
    , memoryLeft_(&memoryLeft)
    , taken_(taken)
{
    *memoryLeft_ -= taken_;
}

NestedMovie::NestedMovie(NestedMovie&& other) noexcept
    : reader_(std::move(other.reader_))
    , memoryLeft_(other.memoryLeft_)
    , taken_(std::exchange(other.taken_, 0))
{
}

// A moved-from object holds taken_ 0 and adds nothing; the shared count must outlive every
// NestedMovie charged to it.
NestedMovie::~NestedMovie()
{
    *memoryLeft_ += taken_;
}

} // namespace wavelory

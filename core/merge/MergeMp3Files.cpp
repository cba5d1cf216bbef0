#include "core/merge/MergeMp3Files.h"

#include "core/codecs/Mp3Frames.h"
#include "core/common/File.h"
#include "core/common/FileSystem.h"
#include "core/merge/Mp3Parameters.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace wavelory {
namespace {

// Large enough that a join costs few system calls, small enough to stay
// cheap when many joins run side by side.
constexpr std::size_t kCopyBufferSize = 524288;

// Room for the longest layer III frame (MPEG 1 at 320 kbit/s and
// 32000 Hz: 1441 bytes); only layer III has Xing or Info frames.
constexpr std::size_t kLongestInfoFrame = 1441;

// Where the part of `input` that a join takes starts: past the ID3v2 tags
// at its start, and past a Xing or Info frame right after them. A tag that
// claims more bytes than the file has is kept, with the rest, rather than
// lose a whole input to one wrong length. Nothing on a read error.
std::optional<std::uint64_t> JoinedPartStart(File& input)
{
    const std::optional<std::uint64_t> size = input.Size();
    const std::optional<std::uint64_t> tagsEnd = EndOfLeadingId3v2Tags(input);
    if (!size || !tagsEnd)
        return std::nullopt;
    const std::uint64_t start = *tagsEnd <= *size ? *tagsEnd : 0;

    std::array<std::uint8_t, kLongestInfoFrame> frame{};
    const std::optional<std::size_t> got = input.ReadAt(start, frame.data(), frame.size());
    if (!got)
        return std::nullopt;
    const std::span<const std::uint8_t> bytes(frame.data(), *got);
    const std::optional<Mp3FrameHeader> header = ParseMp3FrameHeader(bytes);
    if (header && header->length <= bytes.size() &&
        IsXingOrInfoFrame(bytes.first(header->length), *header))
        return start + header->length;
    return start;
}

} // namespace

// A read error fails the join rather than ending that input early: stopping
// short would report a damaged join as a good one.
bool WriteJoinedMp3(const std::vector<std::string>& inputs, File& out)
{
    std::vector<std::uint8_t> buffer(kCopyBufferSize);
    for (const std::string& path : inputs) {
        std::optional<File> input = File::OpenForReading(path);
        // The output itself, created just now under an input's name, would
        // read back what is being written and never end.
        if (!input || input->SameFileAs(out))
            return false;
        const std::optional<std::uint64_t> start = JoinedPartStart(*input);
        if (!start || !input->Seek(*start))
            return false;
        input->AdviseSequential();
        for (;;) {
            const std::optional<std::size_t> got = input->Read(buffer.data(), buffer.size());
            if (!got)
                return false;
            if (*got == 0)
                break;
            if (!out.Write(buffer.data(), *got))
                return false;
        }
    }
    return true;
}

bool MergeMp3Files(const std::vector<std::string>& inputs, const std::string& output)
{
    if (inputs.empty())
        return false;
    // Replacing the output would destroy an input before it is read.
    for (const std::string& input : inputs) {
        if (files::SameFile(input, output))
            return false;
    }

    std::optional<File> out = File::CreateOrReplace(output);
    if (!out)
        return false;
    const bool merged = WriteJoinedMp3(inputs, *out);
    out->Close();
    if (!merged)
        files::Remove(output);
    return merged;
}

} // namespace wavelory

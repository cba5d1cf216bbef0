#include "core/merge/MergeMp3Files.h"

#include "core/common/File.h"
#include "core/common/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace wavelory {
namespace {

// Large enough that a join costs few system calls, small enough to stay
// cheap when many joins run side by side.
constexpr std::size_t kCopyBufferSize = 524288;

// Copies every input into `out` in order. A read error fails the join
// rather than ending that input early: stopping short would report a
// damaged join as a good one.
bool CopyInputs(const std::vector<std::string>& inputs, File& out)
{
    std::vector<std::uint8_t> buffer(kCopyBufferSize);
    for (const std::string& path : inputs) {
        std::optional<File> input = File::OpenForReading(path);
        // The output itself, created just now under an input's name, would
        // read back what is being written and never end.
        if (!input || input->SameFileAs(out))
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

} // namespace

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
    const bool merged = CopyInputs(inputs, *out);
    out->Close();
    if (!merged)
        files::Remove(output);
    return merged;
}

} // namespace wavelory

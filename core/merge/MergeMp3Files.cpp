#include "core/merge/MergeMp3Files.h"

#include "core/common/File.h"
#include "core/common/FileSystem.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace wavelory {
namespace {

// Large enough that a join costs few system calls, small enough to stay
// cheap when many joins run side by side.
constexpr std::size_t kCopyBufferSize = 524288;

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;

    bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat info { };
    if (path.empty() || ::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return FileIdentity{info.st_dev, info.st_ino};
}

// Opens a regular file for reading, telling the kernel it will be read
// from start to end so that it reads ahead generously. Non-blocking only
// for the open: a FIFO named like an MP3 must fail, not wait for a writer.
std::optional<File> OpenInput(const std::string& path, FileIdentity& identity)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return std::nullopt;
    File file = File::FromDescriptor(fd);
    struct stat info { };
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        return std::nullopt;
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return std::nullopt;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL); // only a hint: failure is harmless
    identity = FileIdentity{info.st_dev, info.st_ino};
    return file;
}

// Copies every input into `out` in order. A read error fails the join
// rather than ending that input early: stopping short would report a
// damaged join as a good one.
bool CopyInputs(
    const std::vector<std::string>& inputs, File& out, const FileIdentity& outputIdentity)
{
    std::vector<std::uint8_t> buffer(kCopyBufferSize);
    for (const std::string& path : inputs) {
        FileIdentity identity;
        std::optional<File> input = OpenInput(path, identity);
        // The output itself, created just now under an input's name, would
        // read back what is being written and never end.
        if (!input || identity == outputIdentity)
            return false;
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
    if (const std::optional<FileIdentity> existing = IdentityOf(output)) {
        for (const std::string& input : inputs) {
            if (IdentityOf(input) == existing)
                return false;
        }
    }

    std::optional<File> out = File::CreateOrReplace(output);
    if (!out)
        return false;
    const std::optional<FileIdentity> outputIdentity = IdentityOf(output);
    const bool merged = outputIdentity && CopyInputs(inputs, *out, *outputIdentity);
    out->Close();
    if (!merged)
        files::Remove(output);
    return merged;
}

} // namespace wavelory

/*
 * Wraps one POSIX descriptor. The factories open, create, duplicate or fill a memory file and
 * return a File only after their checks pass. Every read and write then goes through Transfer in
 * bounded chunks, with retries after signals. Restrict sets a byte range that ReadAt, Seek, Size
 * and Position map offsets into, and failures are kept through NoteError rather than thrown. A
 * File owns its descriptor: moves hand it over and destruction closes it.
 */
#include "core/common/File.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace wavelory {
namespace {

// One read or write moves at most this much, well under what the kernel
// accepts in one call.
constexpr std::size_t kMaxChunk = std::size_t{1} << 30;

std::optional<File> OpenWith(const std::string& path, int flags, int* error)
{
    const auto refuse = [error](int code) -> std::optional<File> {
        if (error)
            *error = code;
        return std::nullopt;
    };
    int fd;
    // Non-blocking only for the open itself: a FIFO or device named like a
    // movie must fail at once rather than wait for a writer.
    do {
        // The 0666 mode applies only when O_CREAT creates the file, and the umask reduces it.
        fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0666);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return refuse(errno);
    // Wrapping the descriptor now means each refusal below closes it through the File destructor.
    File file = File::FromDescriptor(fd);
    struct stat info { };
    if (::fstat(fd, &info) != 0)
        return refuse(errno);
    // A directory reports EISDIR; any other non-regular file, such as a FIFO or device, reports
    // ENXIO.
    if (!S_ISREG(info.st_mode))
        return refuse(S_ISDIR(info.st_mode) ? EISDIR : ENXIO);
    const int status = ::fcntl(fd, F_GETFL);
    // Clears O_NONBLOCK again so that later reads and writes wait as usual.
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0)
        return refuse(errno);
    return file;
}

// Runs `step(done, chunk)`, one read or write of at most kMaxChunk bytes,
// until `size` bytes have moved or the file ends; retries after signals.
// Nothing on an error or a closed file.
template <typename Step> std::optional<std::size_t> Transfer(int fd, std::size_t size, Step step)
{
    if (fd < 0)
        return std::nullopt;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t moved = step(done, std::min(size - done, kMaxChunk));
        if (moved < 0) {
            if (errno == EINTR)
                continue;
            return std::nullopt;
        }
        // Zero bytes moved means end of file or no progress, so the loop stops with the shorter
        // count rather than spinning.
        if (moved == 0)
            break;
        done += static_cast<std::size_t>(moved);
    }
    return done;
}

} // namespace

File File::FromDescriptor(int fd)
{
    return File(fd);
}

File::~File()
{
    Close();
}

// Leaves the source closed, with no range, no error and no discarding.
File::File(File&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
    , error_(std::exchange(other.error_, 0))
    , rangeStart_(std::exchange(other.rangeStart_, 0))
    , rangeLength_(std::exchange(other.rangeLength_, UINT64_MAX))
    , discardRead_(std::exchange(other.discardRead_, false))
    , discarded_(std::exchange(other.discarded_, 0))
{
}

File& File::operator=(File&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = std::exchange(other.fd_, -1);
        error_ = std::exchange(other.error_, 0);
        rangeStart_ = std::exchange(other.rangeStart_, 0);
        rangeLength_ = std::exchange(other.rangeLength_, UINT64_MAX);
        discardRead_ = std::exchange(other.discardRead_, false);
        discarded_ = std::exchange(other.discarded_, 0);
    }
    return *this;
}

std::optional<File> File::CreateOrReplace(const std::string& path, int* error)
{
    return OpenWith(path, O_RDWR | O_CREAT | O_TRUNC, error);
}

std::optional<File> File::CreateNew(const std::string& path, int* error)
{
    return OpenWith(path, O_RDWR | O_CREAT | O_EXCL, error);
}

std::optional<File> File::InMemory(std::span<const std::uint8_t> bytes, int* error)
{
    // The name passed to memfd_create only labels the file; it is not a path.
    const int fd = ::memfd_create("wavelory", MFD_CLOEXEC);
    if (fd < 0) {
        if (error)
            *error = errno;
        return std::nullopt;
    }
    File file(fd);
    // The seek back to 0 lets the first Read start at the beginning of the written bytes.
    if (!file.Write(bytes.data(), bytes.size()) || !file.Seek(0)) {
        if (error)
            *error = file.Error();
        return std::nullopt;
    }
    return file;
}

std::optional<File> File::Duplicate() const
{
    const int fd = fd_ < 0 ? -1 : ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    File copy(fd);
    // The copy keeps the range but not the discard state.
    copy.rangeStart_ = rangeStart_;
    copy.rangeLength_ = rangeLength_;
    return copy;
}

std::optional<File> File::OpenForReading(const std::string& path, int* error)
{
    return OpenWith(path, O_RDONLY, error);
}

void File::AdviseSequential()
{
    // The advice covers the whole file (offset 0, length 0), and its result is not checked.
    if (fd_ >= 0)
        ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
}

bool File::SameFileAs(const File& other) const
{
    struct stat mine { };
    struct stat theirs { };
    // The same device and inode mean the same file, even when it was opened through different
    // paths or descriptors.
    return fd_ >= 0 && other.fd_ >= 0 && ::fstat(fd_, &mine) == 0 &&
        ::fstat(other.fd_, &theirs) == 0 && mine.st_dev == theirs.st_dev &&
        mine.st_ino == theirs.st_ino;
}

void File::Restrict(std::uint64_t offset, std::uint64_t length)
{
    rangeStart_ = offset;
    rangeLength_ = length;
    // Position 0 of the new range is its start.
    Seek(0);
}

std::uint64_t File::RangeEnd() const
{
    // Saturates so that an unrestricted range of UINT64_MAX bytes does not wrap.
    return rangeLength_ > UINT64_MAX - rangeStart_ ? UINT64_MAX : rangeStart_ + rangeLength_;
}

std::optional<std::size_t> File::Read(void* data, std::size_t size)
{
    if (rangeStart_ != 0 || rangeLength_ != UINT64_MAX) {
        // A restricted file reads at its own offset, so that no read passes
        // the range's end.
        const std::optional<std::uint64_t> at = Position();
        if (!at)
            return std::nullopt;
        const std::optional<std::size_t> done = ReadAt(*at, data, size);
        // Moves the descriptor past the bytes read, as a plain read would.
        if (done && !Seek(*at + *done))
            return std::nullopt;
        return done;
    }
    auto* out = static_cast<std::uint8_t*>(data);
    const std::optional<std::size_t> done = Transfer(
        fd_, size, [&](std::size_t at, std::size_t chunk) { return ::read(fd_, out + at, chunk); });
    if (!done)
        NoteError(fd_ < 0 ? EBADF : errno);
    else if (discardRead_)
        DiscardBefore(Position().value_or(0));
    return done;
}

void File::DiscardBefore(std::uint64_t offset)
{
    // Whole megabytes at a time: a hole per small read would cost a call
    // each and free nothing more.
    constexpr std::uint64_t kStep = std::uint64_t{1} << 20;
    // Rounds down to whole megabytes: a position of 3.5 MiB, with 2 MiB already discarded, punches
    // 2 MiB to 3 MiB.
    const std::uint64_t end = offset / kStep * kStep;
    if (end <= discarded_)
        return;
    // A file system that cannot punch holes keeps the bytes; nothing else
    // changes.
    if (::fallocate(fd_, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, static_cast<off_t>(discarded_),
            static_cast<off_t>(end - discarded_)) == 0)
        discarded_ = end;
    else
        discardRead_ = false;
}

std::optional<std::size_t> File::ReadAt(std::uint64_t offset, void* data, std::size_t size)
{
    const std::uint64_t end = RangeEnd();
    // Maps into the range, saturating: with rangeStart_ 100, length 50, offset 40 and size 20, the
    // read starts at 140 and is cut to 10 bytes.
    offset = offset > UINT64_MAX - rangeStart_ ? UINT64_MAX : rangeStart_ + offset;
    // Reading at or past the range's end returns 0 bytes, not an error.
    if (offset >= end)
        return std::size_t{0};
    size = static_cast<std::size_t>(std::min<std::uint64_t>(size, end - offset));
    auto* out = static_cast<std::uint8_t*>(data);
    const std::optional<std::size_t> done =
        Transfer(fd_, size, [&](std::size_t at, std::size_t chunk) {
            return ::pread(fd_, out + at, chunk, static_cast<off_t>(offset + at));
        });
    if (!done)
        NoteError(fd_ < 0 ? EBADF : errno);
    return done;
}

bool File::Written(std::optional<std::size_t> done, std::size_t size)
{
    if (!done)
        NoteError(fd_ < 0 ? EBADF : errno);
    else if (*done < size)
        NoteError(EIO); // the system took nothing more and said nothing
    // A short count fails, so callers see one result for both errors and partial writes.
    return done == size;
}

bool File::Write(const void* data, std::size_t size)
{
    const auto* in = static_cast<const std::uint8_t*>(data);
    const std::optional<std::size_t> done = Transfer(
        fd_, size, [&](std::size_t at, std::size_t chunk) { return ::write(fd_, in + at, chunk); });
    return Written(done, size);
}

bool File::WriteAt(std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* in = static_cast<const std::uint8_t*>(data);
    const std::optional<std::size_t> done =
        Transfer(fd_, size, [&](std::size_t at, std::size_t chunk) {
            // Offsets here are absolute; the range is not applied.
            return ::pwrite(fd_, in + at, chunk, static_cast<off_t>(offset + at));
        });
    return Written(done, size);
}

bool File::Seek(std::uint64_t offset)
{
    offset = offset > UINT64_MAX - rangeStart_ ? UINT64_MAX : rangeStart_ + offset;
    // off_t is signed, so offsets above INT64_MAX are refused before the cast.
    if (fd_ < 0 || offset > static_cast<std::uint64_t>(INT64_MAX)) {
        NoteError(fd_ < 0 ? EBADF : EINVAL);
        return false;
    }
    if (::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        NoteError(errno);
        return false;
    }
    return true;
}

std::optional<std::uint64_t> File::Size() const
{
    struct stat info { };
    if (fd_ < 0 || ::fstat(fd_, &info) != 0) {
        NoteError(fd_ < 0 ? EBADF : errno);
        return std::nullopt;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // Clipped to the range: a 120-byte file with rangeStart_ 100 and length 50 has size 20, and a
    // file ending at or before the start has size 0.
    return size <= rangeStart_ ? 0 : std::min(size, RangeEnd()) - rangeStart_;
}

std::optional<std::uint64_t> File::Position() const
{
    // lseek with SEEK_CUR and offset 0 reads the position without moving it.
    const off_t offset = fd_ < 0 ? -1 : ::lseek(fd_, 0, SEEK_CUR);
    if (offset < 0) {
        NoteError(fd_ < 0 ? EBADF : errno);
        return std::nullopt;
    }
    const auto position = static_cast<std::uint64_t>(offset);
    // A descriptor positioned before the range reports 0.
    return position <= rangeStart_ ? 0 : position - rangeStart_;
}

bool File::Truncate(std::uint64_t size)
{
    if (fd_ < 0 || size > static_cast<std::uint64_t>(INT64_MAX)) {
        NoteError(fd_ < 0 ? EBADF : EINVAL);
        return false;
    }
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        NoteError(errno);
        return false;
    }
    return true;
}

bool File::Flush()
{
    if (fd_ < 0)
        NoteError(EBADF);
    // Reports only whether a descriptor is held.
    return fd_ >= 0;
}

void File::Close()
{
    if (fd_ >= 0) {
        ::close(fd_);
        // Marking it closed makes a second Close, and the destructor after an explicit Close, do
        // nothing.
        fd_ = -1;
    }
}

} // namespace wavelory

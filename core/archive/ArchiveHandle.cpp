#include "core/archive/ArchiveHandle.h"

#include "core/archive/EntryRules.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

namespace wavelory::archives {
namespace {

// libarchive reads the file in blocks of this size.
constexpr std::size_t kBlockSize = std::size_t{64} << 10;
// No real archive of movies inflates to more than this many times its
// file's size; a bomb does, and is stopped before it inflates past that
// (or past the floor it was opened with, when that is more).
constexpr std::uint64_t kBombRatio = 256;

FileIdentity IdentityFrom(const struct stat& info)
{
    return {static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino),
        static_cast<std::uint64_t>(info.st_size),
        static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

// Registers only what movies come packed in, and only decompressors built
// into libarchive: never one that runs an outside program.
bool SupportFormats(struct archive* a)
{
    const int results[] = {
        archive_read_support_filter_gzip(a),
        archive_read_support_filter_bzip2(a),
        archive_read_support_filter_xz(a),
        archive_read_support_filter_lzma(a),
        archive_read_support_filter_lzip(a),
        archive_read_support_filter_zstd(a),
        archive_read_support_filter_lz4(a),
        archive_read_support_filter_compress(a),
        archive_read_support_format_zip(a),
        archive_read_support_format_7zip(a),
        archive_read_support_format_tar(a),
    };
    for (const int result : results) {
        // ARCHIVE_WARN: the library would run an outside program.
        if (result != ARCHIVE_OK)
            return false;
    }
    return true;
}

} // namespace

std::optional<FileIdentity> IdentityOf(const std::string& path)
{
    struct stat info { };
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return IdentityFrom(info);
}

std::unique_ptr<ArchiveHandle> ArchiveHandle::Open(
    const std::string& path, std::string& reason, std::uint64_t inflationFloor)
{
    int error = 0;
    std::optional<File> file = File::OpenForReading(path, &error);
    if (!file) {
        reason = std::strerror(error);
        return nullptr;
    }
    struct stat info { };
    if (::fstat(file->Descriptor(), &info) != 0) {
        reason = std::strerror(errno);
        return nullptr;
    }
    std::unique_ptr<ArchiveHandle> handle(new ArchiveHandle());
    handle->file_ = std::move(*file);
    handle->path_ = path;
    handle->identity_ = IdentityFrom(info);
    handle->inflationFloor_ = inflationFloor;
    handle->archive_ = archive_read_new();
    if (!handle->archive_) {
        reason = std::strerror(ENOMEM);
        return nullptr;
    }
    if (!SupportFormats(handle->archive_) ||
        archive_read_open_fd(handle->archive_, handle->file_.Descriptor(), kBlockSize) !=
            ARCHIVE_OK) {
        reason = handle->Failure();
        return nullptr;
    }
    return handle;
}

ArchiveHandle::~ArchiveHandle()
{
    if (archive_)
        archive_read_free(archive_);
}

std::string ArchiveHandle::Failure()
{
    failed_ = true;
    if (const char* text = archive_error_string(archive_)) {
        std::string_view words(text);
        while (!words.empty() && std::isspace(static_cast<unsigned char>(words.back())))
            words.remove_suffix(1);
        if (!words.empty())
            return std::string(words);
    }
    if (const int error = archive_errno(archive_))
        return std::strerror(error);
    return "the archive cannot be read";
}

bool ArchiveHandle::PassesOverByInflating() const
{
    // ZIP entries and plain tar are passed over by seeking. A compressed
    // tar can only be inflated through, and a 7z entry inside a solid block
    // too (when a later entry of the block is read).
    switch (archive_format(archive_) & ARCHIVE_FORMAT_BASE_MASK) {
    case ARCHIVE_FORMAT_ZIP:
        return false;
    case ARCHIVE_FORMAT_TAR:
        return archive_filter_code(archive_, 0) != ARCHIVE_FILTER_NONE;
    default:
        return true;
    }
}

bool ArchiveHandle::Inflate(std::uint64_t bytes, std::string& failure)
{
    const std::uint64_t multiple =
        identity_.size > UINT64_MAX / kBombRatio ? UINT64_MAX : identity_.size * kBombRatio;
    const std::uint64_t allowance = std::max(inflationFloor_, multiple);
    if (bytes > allowance - inflated_) {
        failed_ = true;
        failure = "the archive inflates to more than " + std::to_string(kBombRatio) +
            " times its size, as an archive bomb does";
        return false;
    }
    inflated_ += bytes;
    return true;
}

bool ArchiveHandle::PassOverData(std::string& failure)
{
    if (!dataPending_)
        return true;
    dataPending_ = false;
    // The stated size is what passing over will inflate; it is counted
    // before libarchive does it in one call, beyond reach. Formats that
    // must inflate to pass over state their entries' sizes.
    if (PassesOverByInflating() && !Inflate(pendingSize_, failure))
        return false;
    if (archive_read_data_skip(archive_) == ARCHIVE_OK)
        return true;
    failure = Failure();
    return false;
}

ArchiveHandle::Step ArchiveHandle::NextHeader(archive_entry*& entry, std::string& failure)
{
    if (!PassOverData(failure))
        return Step::Failed;
    // A retry means libarchive passed over something that was no header;
    // a handful in a row is damage.
    for (int retries = 0; retries < 16; ++retries) {
        const int result = archive_read_next_header(archive_, &entry);
        if (result == ARCHIVE_RETRY)
            continue;
        if (result == ARCHIVE_EOF)
            return Step::End;
        if (result == ARCHIVE_FATAL) {
            failure = Failure();
            return Step::Failed;
        }
        // OK, WARN (a name not in the locale's character set, say) or
        // FAILED (this entry cannot be read, the next may): a header.
        ++next_;
        dataPending_ = true;
        pendingSize_ = archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0
            ? static_cast<std::uint64_t>(archive_entry_size(entry))
            : 0;
        return Step::Entry;
    }
    failure = Failure();
    return Step::Failed;
}

std::optional<std::size_t> ArchiveHandle::ReadData(
    void* data, std::size_t size, std::string& failure)
{
    const la_ssize_t read = archive_read_data(archive_, data, size);
    if (read < 0) {
        failure = Failure();
        return std::nullopt;
    }
    if (read == 0) {
        dataPending_ = false;
        return 0;
    }
    const auto bytes = static_cast<std::uint64_t>(read);
    pendingSize_ -= std::min(pendingSize_, bytes);
    if (!Inflate(bytes, failure))
        return std::nullopt;
    return static_cast<std::size_t>(read);
}

} // namespace wavelory::archives

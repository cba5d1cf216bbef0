/*
 * Lists and reads archive entries through ArchiveHandle, keeping entry data in memory. ListArchive
 * walks every header once and keeps the regular files whose name, or first bytes when the name
 * lacks an extension, gives a source kind, recording each one's index and any refusal.
 * ReadArchiveEntry takes a cached handle or opens a new one, seeks to the listed index and checks
 * that the header still matches the listing. It then copies the data into an in-memory file under
 * the bound and returns the handle to the cache only when it stopped at an entry's end.
 */
#include "core/archive/ArchiveReader.h"

#include "core/archive/ArchiveHandle.h"
#include "core/archive/EntryRules.h"
#include "core/common/FileSystem.h"

#include <algorithm>
#include <archive.h>
#include <archive_entry.h>
#include <cerrno>
#include <cstring>
#include <vector>

namespace wavelory {
namespace {

using archives::ArchiveHandle;

// An entry's data moves from libarchive to the memory file in pieces of
// this size.
constexpr std::size_t kCopyChunk = std::size_t{256} << 10;

std::string PathOf(archive_entry* entry)
{
    // The bytes as stored; the UTF-8 form only when those cannot be had.
    if (const char* path = archive_entry_pathname(entry))
        return path;
    if (const char* path = archive_entry_pathname_utf8(entry))
        return path;
    return {};
}

// A size that is unset or negative gives nothing, so later checks fall back on the bound alone.
std::optional<std::uint64_t> StatedSize(archive_entry* entry)
{
    if (!archive_entry_size_is_set(entry) || archive_entry_size(entry) < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(archive_entry_size(entry));
}

std::string TooLarge(std::uint64_t size, std::uint64_t bound)
{
    return "the entry is " + std::to_string(size) + " bytes, more than the " +
        archives::DescribeBytes(bound) + " a source may take in memory";
}

// The checks run in a fixed order, so an entry that is both encrypted and too large is refused as
// encrypted; an empty string means the entry is accepted.
std::string Refusal(archive_entry* entry, const std::string& path, std::uint64_t bound)
{
    if (archives::PathLeavesArchive(path))
        return "the entry's path leaves the archive";
    if (archive_entry_is_encrypted(entry))
        return "the entry is encrypted";
    if (const std::optional<std::uint64_t> size = StatedSize(entry); size && *size > bound)
        return TooLarge(*size, bound);
    return {};
}

bool IsPlainFile(archive_entry* entry)
{
    // A hard link in a tar has no data of its own.
    return archive_entry_filetype(entry) == AE_IFREG && !archive_entry_hardlink(entry);
}

// The kind an entry without an extension has by its first bytes; nothing
// when it has no signature, or with `failure` set when it cannot be read.
std::optional<SourceKind> SniffKind(ArchiveHandle& handle, std::string& failure)
{
    char head[archives::kSignatureSize] = {};
    std::size_t have = 0;
    // ReadData may return fewer bytes than asked, so this loops until the signature is full, the
    // data ends with a zero read, or reading fails; a short entry yields fewer bytes and
    // KindBySignature then finds nothing.
    while (have < sizeof head) {
        const std::optional<std::size_t> read =
            handle.ReadData(head + have, sizeof head - have, failure);
        if (!read || *read == 0)
            break;
        have += *read;
    }
    return archives::KindBySignature(std::string_view(head, have));
}

// Moves the handle onto the header of entry `index`.
archive_entry* SeekEntry(ArchiveHandle& handle, std::uint64_t index, std::string& reason)
{
    archive_entry* header = nullptr;
    // Each Entry step advances next() past the header just read, so the loop leaves with the
    // header of entry `index`.
    while (handle.next() <= index) {
        switch (handle.NextHeader(header, reason)) {
        case ArchiveHandle::Step::Entry:
            break;
        case ArchiveHandle::Step::End:
            reason = "the archive no longer holds the entry";
            return nullptr;
        case ArchiveHandle::Step::Failed:
            return nullptr;
        }
    }
    return header;
}

// Copies the current entry's data into `file`. False, with `reason` set,
// when it breaks the bound or its stated size, or cannot be read.
bool CopyData(ArchiveHandle& handle, std::optional<std::uint64_t> stated, std::uint64_t bound,
    File& file, std::string& reason)
{
    // One byte past what is allowed is enough to know it is broken.
    const std::uint64_t limit = std::min(stated.value_or(bound), bound) + 1;
    std::vector<std::uint8_t> buffer(kCopyChunk);
    std::uint64_t total = 0;
    for (;;) {
        // Asking for at most limit minus total bytes keeps inflation to one byte past what is
        // allowed. Example: stated 100 and bound 1 MiB give a limit of 101; after 100 bytes only 1
        // more is requested, and getting it trips the stated-size check.
        const auto want =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), limit - total));
        const std::optional<std::size_t> read = handle.ReadData(buffer.data(), want, reason);
        if (!read)
            return false;
        if (*read == 0)
            break;
        total += *read;
        // The stated size is checked before the bound, so an entry breaking both is reported
        // against its own size.
        if (stated && total > *stated) {
            reason = "the entry inflates to more than the " + std::to_string(*stated) +
                " bytes it states";
            return false;
        }
        if (total > bound) {
            reason = "the entry inflates to more than the " + archives::DescribeBytes(bound) +
                " a source may take in memory";
            return false;
        }
        // Bytes are written only after both checks pass, so the file never holds data past the
        // limit.
        if (!file.Write(buffer.data(), *read)) {
            reason = std::strerror(file.Error());
            return false;
        }
    }
    // A zero read ends the data, and fewer bytes than stated means the entry was cut short.
    if (stated && total < *stated) {
        reason = "the entry ends after " + std::to_string(total) + " of the " +
            std::to_string(*stated) + " bytes it states";
        return false;
    }
    return true;
}

} // namespace

bool IsArchiveName(std::string_view path)
{
    for (const std::string_view extension :
        {".zip", ".swc", ".air", ".7z", ".tar", ".tar.gz", ".tgz", ".tar.xz", ".txz"}) {
        if (files::HasExtension(path, extension))
            return true;
    }
    return false;
}

bool IsArchiveFile(const std::string& path)
{
    // The name is tested first, so the file system is queried only for archive names.
    return IsArchiveName(path) && files::Exists(path) && !files::IsFolder(path);
}

ArchiveListing ListArchive(const std::string& archivePath, std::uint64_t bound)
{
    ArchiveListing listing;
    std::unique_ptr<ArchiveHandle> handle =
        ArchiveHandle::Open(archivePath, listing.failure, bound);
    if (!handle)
        return listing;
    for (;;) {
        archive_entry* header = nullptr;
        const ArchiveHandle::Step step = handle->NextHeader(header, listing.failure);
        if (step != ArchiveHandle::Step::Entry)
            break;
        if (!IsPlainFile(header))
            continue;
        ArchiveEntry entry;
        entry.path = PathOf(header);
        // NextHeader has already advanced next(), so the entry just read sits one before it.
        entry.index = handle->next() - 1;
        entry.size = StatedSize(header);
        if (const std::optional<SourceKind> kind = archives::KindByName(entry.path)) {
            entry.kind = *kind;
        } else if (archives::LacksExtension(entry.path) && !archive_entry_is_encrypted(header)) {
            const std::optional<SourceKind> sniffed = SniffKind(*handle, listing.failure);
            // A failure while sniffing ends the listing, and the entries found so far stay in it.
            if (!listing.failure.empty())
                break;
            if (!sniffed)
                continue;
            entry.kind = *sniffed;
        } else {
            continue;
        }
        entry.refusal = Refusal(header, entry.path, bound);
        listing.entries.push_back(std::move(entry));
    }
    return listing;
}

std::optional<File> ReadArchiveEntry(const std::string& archivePath, const ArchiveEntry& entry,
    std::string& reason, ArchiveHandles* handles, std::uint64_t bound)
{
    // The listed size is tested first, so an oversized entry fails before any archive is opened.
    if (entry.size && *entry.size > bound) {
        reason = TooLarge(*entry.size, bound);
        return std::nullopt;
    }
    std::unique_ptr<ArchiveHandle> handle =
        handles ? handles->Take(archivePath, entry.index) : nullptr;
    if (!handle) {
        handle = ArchiveHandle::Open(archivePath, reason, bound);
        if (!handle)
            return std::nullopt;
    }
    archive_entry* header = SeekEntry(*handle, entry.index, reason);
    if (!header)
        return std::nullopt;
    // The index comes from an earlier listing, and a changed archive may hold a different entry
    // there, so the path and type are compared again.
    if (PathOf(header) != entry.path || !IsPlainFile(header)) {
        reason = "the archive no longer holds the entry";
        return std::nullopt;
    }
    if (std::string refusal = Refusal(header, entry.path, bound); !refusal.empty()) {
        reason = std::move(refusal);
        return std::nullopt;
    }
    int error = 0;
    std::optional<File> file = File::InMemory({}, &error);
    if (!file) {
        reason = std::strerror(error);
        return std::nullopt;
    }
    // The handle goes back to the cache even when copying failed, as long as it stopped at the
    // entry's end.
    const bool copied = CopyData(*handle, StatedSize(header), bound, *file, reason);
    // Handing back a handle that stopped inside an entry would leave the
    // rest of a bomb for the next reader to inflate.
    if (handles && handle->AtEntryEnd())
        handles->GiveBack(std::move(handle));
    if (!copied)
        return std::nullopt;
    // Writing leaves the position at the end of the data, so it is moved to byte 0 for the caller.
    if (!file->Seek(0)) {
        reason = std::strerror(file->Error());
        return std::nullopt;
    }
    return file;
}

} // namespace wavelory

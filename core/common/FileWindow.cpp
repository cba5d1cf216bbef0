/*
 * Serves byte ranges of a file from one reusable buffer, and reads again from the requested offset
 * whenever a range lies outside the bytes held. Attach and Release reset the window. Bounds are
 * checked against the size given to Attach, not against the file.
 */
#include "core/common/FileWindow.h"

#include <algorithm>
#include <cerrno>

namespace wavelory {

void FileWindow::Attach(File file, std::uint64_t size)
{
    Release();
    file_ = std::move(file);
    size_ = size;
}

void FileWindow::Release()
{
    file_.Close();
    bytes_.Release();
    size_ = 0;
    start_ = 0;
    held_ = 0;
}

std::optional<std::span<const std::uint8_t>> FileWindow::Bytes(
    std::uint64_t offset, std::size_t length)
{
    error_ = 0;
    // Written so that no sum can overflow. Example: offset 10, length 5, size 12 fails because 5 >
    // 12 - 10.
    if (offset > size_ || length > size_ - offset)
        return std::nullopt;
    if (offset >= start_ && offset - start_ <= held_ && length <= held_ - (offset - start_))
        return std::span<const std::uint8_t>(bytes_.data() + (offset - start_), length);

    // Reads at least readSize_ and at least the request, but never past size_. Example: a 16-byte
    // request at 1000 in a 1500-byte file reads 500 bytes.
    const std::uint64_t wanted =
        std::min<std::uint64_t>(std::max(readSize_, length), size_ - offset);
    const auto toRead = static_cast<std::size_t>(wanted);
    // Cleared first so that a failed resize or read never leaves stale bytes counted as held.
    held_ = 0;
    if (bytes_.size() < toRead && !bytes_.Resize(toRead)) {
        error_ = ENOMEM;
        return std::nullopt;
    }
    const std::optional<std::size_t> got = file_.ReadAt(offset, bytes_.data(), toRead);
    if (!got) {
        error_ = file_.Error() != 0 ? file_.Error() : EIO;
        return std::nullopt;
    }
    start_ = offset;
    held_ = *got;
    // A short read keeps what arrived, and error_ stays 0.
    if (held_ < length)
        return std::nullopt;
    return std::span<const std::uint8_t>(bytes_.data(), length);
}

} // namespace wavelory

#include "core/transcode/AdtsFrameReader.h"

#include <cstring>

namespace wavelory {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;
constexpr std::size_t kMaxFrameLength = 0x1FFF; // 13-bit field
constexpr unsigned kRateIndices = 13;

} // namespace

bool ParseAdtsHeader(std::span<const std::uint8_t> bytes, AdtsHeader& header)
{
    if (bytes.size() < 7)
        return false;
    // 12-bit sync word, then ID, 2-bit layer (always 0), protection_absent.
    if (bytes[0] != 0xFF || (bytes[1] & 0xF6) != 0xF0)
        return false;
    const unsigned rateIndex = (bytes[2] >> 2) & 0xF;
    if (rateIndex >= kRateIndices)
        return false;
    header.headerSize = (bytes[1] & 1) ? 7 : 9;
    header.sampleRateIndex = rateIndex;
    header.channelConfig = ((bytes[2] & 1u) << 2) | (bytes[3] >> 6);
    header.frameLength = ((bytes[3] & 3u) << 11) | (unsigned{bytes[4]} << 3) | (bytes[5] >> 5);
    return header.frameLength >= header.headerSize;
}

AdtsFrameReader::AdtsFrameReader(File& file)
    : file_(file)
    , window_(kReadSize + kMaxFrameLength + 7)
{
}

void AdtsFrameReader::Rewind()
{
    begin_ = end_ = 0;
    fileOffset_ = 0;
    atEnd_ = false;
}

bool AdtsFrameReader::Fill(std::size_t count)
{
    while (end_ - begin_ < count) {
        if (atEnd_)
            return false;
        if (begin_ > 0) {
            std::memmove(window_.data(), window_.data() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
        }
        const std::optional<std::size_t> got =
            file_.ReadAt(fileOffset_, window_.data() + end_, window_.size() - end_);
        if (!got || *got == 0) {
            atEnd_ = true;
            return false;
        }
        end_ += *got;
        fileOffset_ += *got;
    }
    return true;
}

std::span<const std::uint8_t> AdtsFrameReader::Next()
{
    AdtsHeader header;
    while (Fill(7)) {
        const std::span<const std::uint8_t> at(window_.data() + begin_, end_ - begin_);
        if (!ParseAdtsHeader(at, header)) {
            ++begin_;
            continue;
        }
        // A header whose frame runs past the end is either the cut last
        // frame or a false sync in damaged bytes; look on in either case.
        if (!Fill(header.frameLength)) {
            ++begin_;
            continue;
        }
        // A header counts only when another one follows its frame (or the
        // file ends there): a false sync in damaged bytes could otherwise
        // swallow the real frames that its length covers.
        if (Fill(header.frameLength + 7)) {
            AdtsHeader next;
            const std::span<const std::uint8_t> after(
                window_.data() + begin_ + header.frameLength, end_ - begin_ - header.frameLength);
            if (!ParseAdtsHeader(after, next)) {
                ++begin_;
                continue;
            }
        }
        const std::span<const std::uint8_t> frame(window_.data() + begin_, header.frameLength);
        begin_ += header.frameLength;
        return frame;
    }
    return {};
}

} // namespace wavelory

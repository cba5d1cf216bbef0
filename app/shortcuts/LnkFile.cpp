#include "app/shortcuts/LnkFile.h"

#include <algorithm>
#include <array>

namespace wavelory {
namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
// 00021401-0000-0000-C000-000000000046 as stored: the first three groups
// little-endian, the last two as bytes.
constexpr std::array<std::uint8_t, 16> kShellLinkClassId = {
    0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
constexpr std::uint32_t kLinkFlagsAt = 0x14;

enum LinkFlags : std::uint32_t {
    kHasTargetIdList = 0x1,
    kHasLinkInfo = 0x2,
    kHasName = 0x4,
    kHasRelativePath = 0x8,
    kHasWorkingDir = 0x10,
    kHasArguments = 0x20,
    kHasIconLocation = 0x40,
    kIsUnicode = 0x80,
    kForceNoLinkInfo = 0x100,
};

// Link information: its header without and with the Unicode offsets, and the
// flags saying which parts it has.
constexpr std::uint32_t kLinkInfoHeaderSize = 0x1C;
constexpr std::uint32_t kLinkInfoHeaderSizeWithUnicode = 0x24;
constexpr std::uint32_t kVolumeIdAndLocalBasePath = 0x1;
constexpr std::uint32_t kCommonNetworkRelativeLink = 0x2;
constexpr std::uint32_t kMinVolumeIdSize = 0x10;
constexpr std::uint32_t kMinNetworkLinkSize = 0x14;

// Windows-1252 for 0x80..0x9F; the five bytes it leaves undefined keep their
// Latin-1 meaning, as Windows itself converts them.
constexpr std::array<char16_t, 32> kWindows1252High = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E,
    0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090,
    0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153,
    0x009D, 0x017E, 0x0178};

// Little-endian fields of a byte range, read only when they lie inside it.
class Fields {
public:
    explicit Fields(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }

    std::uint64_t size() const { return bytes_.size(); }
    bool Holds(std::uint64_t at, std::uint64_t count) const
    {
        return at <= bytes_.size() && count <= bytes_.size() - at;
    }
    std::uint8_t Byte(std::uint64_t at) const { return bytes_[at]; }

    std::optional<std::uint16_t> U16(std::uint64_t at) const
    {
        if (!Holds(at, 2))
            return std::nullopt;
        return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8);
    }

    std::optional<std::uint32_t> U32(std::uint64_t at) const
    {
        const auto low = U16(at);
        const auto high = U16(at + 2);
        if (!low || !high)
            return std::nullopt;
        return std::uint32_t{*low} | std::uint32_t{*high} << 16;
    }

    Fields Part(std::uint64_t at, std::uint64_t count) const
    {
        return Fields(bytes_.subspan(at, count));
    }

private:
    std::span<const std::uint8_t> bytes_;
};

void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Strings in the system code page: the code page is not recorded, so the
// one of Western Windows stands in for all.
std::string CodePageToUtf8(const Fields& fields, std::uint64_t at, std::uint64_t count)
{
    std::string out;
    for (std::uint64_t i = at; i < at + count; ++i) {
        const std::uint8_t byte = fields.Byte(i);
        AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte);
    }
    return out;
}

// UTF-16LE code units; a surrogate without its partner, which Windows names
// can hold, becomes U+FFFD as UTF-8 cannot carry it.
std::string Utf16ToUtf8(const Fields& fields, std::uint64_t at, std::uint64_t units)
{
    std::string out;
    for (std::uint64_t i = 0; i < units; ++i) {
        const char32_t unit = *fields.U16(at + 2 * i);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units) {
            const char32_t next = *fields.U16(at + 2 * (i + 1));
            if (next >= 0xDC00 && next < 0xE000) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                ++i;
                continue;
            }
        }
        AppendUtf8(out, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
    }
    return out;
}

// A zero-terminated string at `at`, which must lie past the header of the
// structure it belongs to and end inside it.
std::optional<std::string> TerminatedString(
    const Fields& fields, std::uint64_t at, std::uint64_t headerSize, bool unicode)
{
    if (at < headerSize)
        return std::nullopt;
    const std::uint64_t unit = unicode ? 2 : 1;
    for (std::uint64_t end = at; fields.Holds(end, unit); end += unit) {
        const bool terminator = unicode ? *fields.U16(end) == 0 : fields.Byte(end) == 0;
        if (terminator) {
            return unicode ? Utf16ToUtf8(fields, at, (end - at) / 2)
                           : CodePageToUtf8(fields, at, end - at);
        }
    }
    return std::nullopt;
}

// A structure inside the link information that starts with its own size.
bool SizedPartFits(
    const Fields& info, std::uint64_t at, std::uint64_t headerSize, std::uint32_t minimumSize)
{
    const auto size = info.U32(at);
    return at >= headerSize && size && *size >= minimumSize && info.Holds(at, *size);
}

// The local path of the link information `info`: empty when it has none,
// nothing when it is damaged.
std::optional<std::string> LocalPathOf(const Fields& info)
{
    const auto headerSize = info.U32(4);
    const auto flags = info.U32(8);
    const auto volumeIdAt = info.U32(0x0C);
    const auto basePathAt = info.U32(0x10);
    const auto networkLinkAt = info.U32(0x14);
    const auto suffixAt = info.U32(0x18);
    if (!headerSize || !flags || !volumeIdAt || !basePathAt || !networkLinkAt || !suffixAt)
        return std::nullopt;
    if (*headerSize != kLinkInfoHeaderSize && *headerSize < kLinkInfoHeaderSizeWithUnicode)
        return std::nullopt;
    if (!info.Holds(0, *headerSize))
        return std::nullopt;
    const bool hasUnicode = *headerSize >= kLinkInfoHeaderSizeWithUnicode;
    const std::uint32_t basePathUnicodeAt = hasUnicode ? *info.U32(0x1C) : 0;
    const std::uint32_t suffixUnicodeAt = hasUnicode ? *info.U32(0x20) : 0;

    if ((*flags & kCommonNetworkRelativeLink) != 0 &&
        !SizedPartFits(info, *networkLinkAt, *headerSize, kMinNetworkLinkSize))
        return std::nullopt;
    if ((*flags & kVolumeIdAndLocalBasePath) == 0)
        return std::string();
    if (!SizedPartFits(info, *volumeIdAt, *headerSize, kMinVolumeIdSize))
        return std::nullopt;

    auto basePath = basePathUnicodeAt != 0
        ? TerminatedString(info, basePathUnicodeAt, *headerSize, true)
        : TerminatedString(info, *basePathAt, *headerSize, false);
    auto suffix = suffixUnicodeAt != 0 ? TerminatedString(info, suffixUnicodeAt, *headerSize, true)
                                       : TerminatedString(info, *suffixAt, *headerSize, false);
    if (!basePath || !suffix)
        return std::nullopt;
    // The suffix is appended as is; Windows stores the separator in one of
    // the two, but a link that stores it in neither still means a subpath.
    if (!basePath->empty() && !suffix->empty() && basePath->back() != '\\' &&
        suffix->front() != '\\')
        *basePath += '\\';
    return *basePath + *suffix;
}

} // namespace

std::optional<LnkTarget> ParseLnk(std::span<const std::uint8_t> bytes)
{
    const Fields file(bytes);
    if (file.U32(0) != kHeaderSize || !file.Holds(0, kHeaderSize) ||
        !std::equal(kShellLinkClassId.begin(), kShellLinkClassId.end(), bytes.begin() + 4))
        return std::nullopt;
    const std::uint32_t flags = *file.U32(kLinkFlagsAt);
    std::uint64_t at = kHeaderSize;

    if ((flags & kHasTargetIdList) != 0) {
        const auto idListSize = file.U16(at);
        if (!idListSize || !file.Holds(at + 2, *idListSize))
            return std::nullopt;
        at += 2 + std::uint64_t{*idListSize};
    }

    LnkTarget target;
    if ((flags & kHasLinkInfo) != 0) {
        const auto infoSize = file.U32(at);
        if (!infoSize || !file.Holds(at, *infoSize))
            return std::nullopt;
        const auto localPath = LocalPathOf(file.Part(at, *infoSize));
        if (!localPath)
            return std::nullopt;
        if ((flags & kForceNoLinkInfo) == 0)
            target.localPath = *localPath;
        at += *infoSize;
    }

    // Counted strings follow in a fixed order, each only when its flag is
    // set; all are checked, the relative path is kept.
    const bool unicode = (flags & kIsUnicode) != 0;
    for (const std::uint32_t flag :
        {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation}) {
        if ((flags & flag) == 0)
            continue;
        const auto count = file.U16(at);
        const std::uint64_t size = std::uint64_t{unicode ? 2u : 1u} * count.value_or(0);
        if (!count || !file.Holds(at + 2, size))
            return std::nullopt;
        if (flag == kHasRelativePath) {
            target.relativePath =
                unicode ? Utf16ToUtf8(file, at + 2, *count) : CodePageToUtf8(file, at + 2, *count);
            // A path cannot hold a zero character; one here is damage.
            if (target.relativePath.find('\0') != std::string::npos)
                return std::nullopt;
        }
        at += 2 + size;
    }

    if (target.localPath.empty() && target.relativePath.empty())
        return std::nullopt;
    return target;
}

} // namespace wavelory

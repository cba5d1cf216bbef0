#include "app/shortcuts/LnkFile.h"

#include "core/common/BitReader.h"

#include <algorithm>
#include <array>

namespace wavelory {
namespace {

constexpr std::uint32_t kHeaderSize = 0x4C;
// 00021401-0000-0000-C000-000000000046 as stored: the first three groups
// little-endian, the last two as bytes.
constexpr std::array<std::uint8_t, 16> kShellLinkClassId = {
    0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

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
std::string CodePageToUtf8(std::span<const std::uint8_t> bytes)
{
    std::string out;
    for (const std::uint8_t byte : bytes)
        AppendUtf8(out, byte >= 0x80 && byte < 0xA0 ? kWindows1252High[byte - 0x80] : byte);
    return out;
}

// UTF-16LE code units, `bytes` holding whole ones; a surrogate without its
// partner, which Windows names can hold, becomes U+FFFD as UTF-8 cannot
// carry it.
std::string Utf16ToUtf8(std::span<const std::uint8_t> bytes)
{
    std::string out;
    BitReader units(bytes);
    while (units.BytesRemaining() >= 2) {
        const char32_t unit = units.ReadU16();
        if (unit >= 0xD800 && unit < 0xDC00) {
            BitReader ahead = units;
            const char32_t next = ahead.ReadU16();
            if (!ahead.Overran() && next >= 0xDC00 && next < 0xE000) {
                AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00));
                units = ahead;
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
    std::span<const std::uint8_t> part, std::uint64_t at, std::uint64_t headerSize, bool unicode)
{
    if (at < headerSize)
        return std::nullopt;
    BitReader reader(part);
    reader.SetPosition(at);
    const std::span<const std::uint8_t> rest = reader.Remaining();
    for (;;) {
        const std::uint64_t length = reader.Position() - at;
        const std::uint16_t unit = unicode ? reader.ReadU16() : reader.ReadU8();
        if (reader.Overran())
            return std::nullopt;
        if (unit == 0) {
            const std::span<const std::uint8_t> string = rest.first(length);
            return unicode ? Utf16ToUtf8(string) : CodePageToUtf8(string);
        }
    }
}

// A structure inside the link information that starts with its own size.
bool SizedPartFits(std::span<const std::uint8_t> info, std::uint64_t at, std::uint64_t headerSize,
    std::uint32_t minimumSize)
{
    BitReader part(info);
    part.SetPosition(at);
    const std::uint32_t size = part.ReadU32(); // its own four bytes included
    part.SkipBytes(size < 4 ? 0 : size - 4);
    return at >= headerSize && size >= minimumSize && !part.Overran();
}

// The local path of the link information `info`: empty when it has none,
// nothing when it is damaged.
std::optional<std::string> LocalPathOf(std::span<const std::uint8_t> info)
{
    BitReader fields(info);
    fields.SkipBytes(4); // the size `info` was cut to
    const std::uint32_t headerSize = fields.ReadU32();
    const std::uint32_t flags = fields.ReadU32();
    const std::uint32_t volumeIdAt = fields.ReadU32();
    const std::uint32_t basePathAt = fields.ReadU32();
    const std::uint32_t networkLinkAt = fields.ReadU32();
    const std::uint32_t suffixAt = fields.ReadU32();
    const bool hasUnicode = headerSize >= kLinkInfoHeaderSizeWithUnicode;
    const std::uint32_t basePathUnicodeAt = hasUnicode ? fields.ReadU32() : 0;
    const std::uint32_t suffixUnicodeAt = hasUnicode ? fields.ReadU32() : 0;
    if (fields.Overran() ||
        (headerSize != kLinkInfoHeaderSize && headerSize < kLinkInfoHeaderSizeWithUnicode) ||
        headerSize > info.size())
        return std::nullopt;

    if ((flags & kCommonNetworkRelativeLink) != 0 &&
        !SizedPartFits(info, networkLinkAt, headerSize, kMinNetworkLinkSize))
        return std::nullopt;
    if ((flags & kVolumeIdAndLocalBasePath) == 0)
        return std::string();
    if (!SizedPartFits(info, volumeIdAt, headerSize, kMinVolumeIdSize))
        return std::nullopt;

    auto basePath = basePathUnicodeAt != 0
        ? TerminatedString(info, basePathUnicodeAt, headerSize, true)
        : TerminatedString(info, basePathAt, headerSize, false);
    auto suffix = suffixUnicodeAt != 0 ? TerminatedString(info, suffixUnicodeAt, headerSize, true)
                                       : TerminatedString(info, suffixAt, headerSize, false);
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
    BitReader file(bytes);
    const std::uint32_t headerSize = file.ReadU32();
    const BitReader classId = file.ReadChunk(kShellLinkClassId.size());
    const std::uint32_t flags = file.ReadU32();
    file.SetPosition(kHeaderSize); // past the times, sizes and the rest of the header
    if (file.Overran() || headerSize != kHeaderSize ||
        !std::ranges::equal(classId.Remaining(), kShellLinkClassId))
        return std::nullopt;

    if ((flags & kHasTargetIdList) != 0)
        file.SkipBytes(file.ReadU16());

    LnkTarget target;
    if ((flags & kHasLinkInfo) != 0) {
        // The link information's size counts its own field.
        const std::uint32_t infoSize = BitReader(file).ReadU32();
        const BitReader info = file.ReadChunk(infoSize);
        const auto localPath = file.Overran() ? std::nullopt : LocalPathOf(info.Remaining());
        if (!localPath)
            return std::nullopt;
        if ((flags & kForceNoLinkInfo) == 0)
            target.localPath = *localPath;
    }

    // Counted strings follow in a fixed order, each only when its flag is
    // set; all are checked, the relative path is kept.
    const bool unicode = (flags & kIsUnicode) != 0;
    for (const std::uint32_t flag :
        {kHasName, kHasRelativePath, kHasWorkingDir, kHasArguments, kHasIconLocation}) {
        if ((flags & flag) == 0)
            continue;
        const std::uint16_t count = file.ReadU16();
        const BitReader string = file.ReadChunk(std::uint64_t{unicode ? 2u : 1u} * count);
        if (file.Overran())
            return std::nullopt;
        if (flag == kHasRelativePath) {
            const std::span<const std::uint8_t> text = string.Remaining();
            target.relativePath = unicode ? Utf16ToUtf8(text) : CodePageToUtf8(text);
            // A path cannot hold a zero character; one here is damage.
            if (target.relativePath.find('\0') != std::string::npos)
                return std::nullopt;
        }
    }

    if (file.Overran() || (target.localPath.empty() && target.relativePath.empty()))
        return std::nullopt;
    return target;
}

} // namespace wavelory

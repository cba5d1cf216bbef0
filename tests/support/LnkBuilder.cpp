/*
 * Builds a shell-link file image from optional parts set by chained calls and kept as members
 * until Build. Build writes the fixed header, then the item ID list, the link information and the
 * counted strings, in that order. It collects a flag bit for each part present and writes the
 * flags field last. LinkInfo assembles its block by writing offsets into its own header as each
 * piece is appended. LinkInfoStart and StringDataStart repeat the same size arithmetic, so tests
 * can find those blocks in Build's output.
 */
#include "tests/support/LnkBuilder.h"

#include <array>
#include <utility>

namespace wavelory::test {
namespace {

constexpr std::array<std::uint8_t, 16> kShellLinkClassId = {
    0x01, 0x14, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};

// Bits of the header's link-flags field, one for each optional part Build writes.
enum : std::uint32_t {
    kHasTargetIdList = 0x1,
    kHasLinkInfo = 0x2,
    kHasName = 0x4,
    kHasRelativePath = 0x8,
    kHasWorkingDir = 0x10,
    kIsUnicode = 0x80,
};

// Units up to 0xFF become one byte each, and any other unit becomes '?'.
void AppendCodePage(Bytes& out, const std::u16string& text)
{
    for (const char16_t unit : text)
        out.push_back(unit <= 0xFF ? static_cast<std::uint8_t>(unit) : '?');
}

void AppendUtf16(Bytes& out, const std::u16string& text)
{
    for (const char16_t unit : text)
        AppendU16(out, unit);
}

// Overwrites four bytes little-endian at `at`, which must already lie inside `out`.
void PutU32(Bytes& out, std::size_t at, std::size_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

LnkBuilder& LnkBuilder::IdList(const std::vector<Bytes>& items)
{
    Bytes list;
    for (const Bytes& item : items) {
        // Each item's size field counts itself, so a 3-byte item is written as 5, 3. A zero size
        // then ends the list.
        AppendU16(list, static_cast<std::uint16_t>(item.size() + 2));
        list.insert(list.end(), item.begin(), item.end());
    }
    AppendU16(list, 0);
    idList_ = list;
    return *this;
}

LnkBuilder& LnkBuilder::LocalPath(std::u16string basePath, std::u16string suffix, bool unicode)
{
    basePath_ = std::move(basePath);
    netName_.reset();
    suffix_ = std::move(suffix);
    unicodeLinkInfo_ = unicode;
    return *this;
}

LnkBuilder& LnkBuilder::NetworkShare(std::u16string netName, std::u16string suffix)
{
    netName_ = std::move(netName);
    basePath_.reset();
    suffix_ = std::move(suffix);
    unicodeLinkInfo_ = false;
    return *this;
}

LnkBuilder& LnkBuilder::Name(std::u16string name)
{
    name_ = std::move(name);
    return *this;
}

LnkBuilder& LnkBuilder::RelativePath(std::u16string path)
{
    relativePath_ = std::move(path);
    return *this;
}

LnkBuilder& LnkBuilder::WorkingDir(std::u16string path)
{
    workingDir_ = std::move(path);
    return *this;
}

LnkBuilder& LnkBuilder::CodePageStrings()
{
    unicodeStrings_ = false;
    return *this;
}

Bytes LnkBuilder::LinkInfo() const
{
    if (!basePath_ && !netName_)
        return {};
    // The longer header adds the two offsets of the Unicode strings, at 0x1C and 0x20.
    const std::size_t headerSize = unicodeLinkInfo_ ? 0x24 : 0x1C;
    Bytes info(headerSize, 0);
    PutU32(info, kLinkInfoHeaderSizeAt, headerSize);
    // Selects which of the two bodies follows: a volume with a local base path, or a network
    // share.
    PutU32(info, 8, basePath_ ? 0x1 : 0x2);

    if (basePath_) {
        PutU32(info, kLinkInfoVolumeIdAt, info.size());
        // The volume block's size, 0x11, is its 16 bytes of fields plus the one-byte empty label.
        AppendU32(info, 0x11); // size, drive type (fixed), serial, label offset, empty label
        AppendU32(info, 3);
        AppendU32(info, 0x1234ABCD);
        AppendU32(info, 0x10);
        info.push_back(0);
        PutU32(info, kLinkInfoLocalBasePathAt, info.size());
        AppendCodePage(info, *basePath_);
        info.push_back(0);
    } else {
        // The network block's size is its 0x14 bytes of fields plus the share name and its
        // terminator; the name's offset, 0x14, puts it right after those fields.
        PutU32(info, 0x14, info.size());
        AppendU32(info, static_cast<std::uint32_t>(0x14 + netName_->size() + 1));
        AppendU32(info, 0); // flags: no device name, no provider
        AppendU32(info, 0x14);
        AppendU32(info, 0);
        AppendU32(info, 0);
        AppendCodePage(info, *netName_);
        info.push_back(0);
    }
    PutU32(info, kLinkInfoCommonPathSuffixAt, info.size());
    AppendCodePage(info, suffix_);
    info.push_back(0);

    // Only LocalPath sets this flag, and NetworkShare clears it, so a base path is always present
    // when it is dereferenced here.
    if (unicodeLinkInfo_) {
        PutU32(info, kLinkInfoLocalBasePathUnicodeAt, info.size());
        AppendUtf16(info, *basePath_);
        AppendU16(info, 0);
        PutU32(info, kLinkInfoLocalBasePathUnicodeAt + 4, info.size());
        AppendUtf16(info, suffix_);
        AppendU16(info, 0);
    }
    // The total size is written last, once every string has been appended.
    PutU32(info, kLinkInfoSizeAt, info.size());
    return info;
}

std::size_t LnkBuilder::LinkInfoStart() const
{
    // The 0x4C-byte header, plus the list's 2-byte size field and the list itself when present.
    return kLnkHeaderSize + (idList_ ? 2 + idList_->size() : 0);
}

std::size_t LnkBuilder::StringDataStart() const
{
    // Builds the link information again just to measure it; when there is none, it measures zero.
    return LinkInfoStart() + LinkInfo().size();
}

Bytes LnkBuilder::Build() const
{
    // Starts with only the Unicode bit. Bits are added as parts are written, and the result is
    // stored after the loop over the strings.
    std::uint32_t flags = unicodeStrings_ ? std::uint32_t{kIsUnicode} : 0;
    // Times, file size, icon, hot key and the reserved fields stay zero.
    Bytes out(kLnkHeaderSize, 0);
    PutU32(out, 0, kLnkHeaderSize);
    for (std::size_t i = 0; i < kShellLinkClassId.size(); ++i)
        out[kLnkClassIdAt + i] = kShellLinkClassId[i];
    PutU32(out, 0x18, 0x20); // attributes: archive
    PutU32(out, 0x3C, 1); // show normally

    if (idList_) {
        flags |= kHasTargetIdList;
        // This size field counts only the list that follows, unlike each item's own size.
        AppendU16(out, static_cast<std::uint16_t>(idList_->size()));
        out.insert(out.end(), idList_->begin(), idList_->end());
    }
    const Bytes info = LinkInfo();
    if (!info.empty()) {
        flags |= kHasLinkInfo;
        out.insert(out.end(), info.begin(), info.end());
    }
    // The strings appear in this fixed order, and each is written only when set.
    const std::pair<std::uint32_t, const std::optional<std::u16string>*> strings[] = {
        {kHasName, &name_}, {kHasRelativePath, &relativePath_}, {kHasWorkingDir, &workingDir_}};
    for (const auto& [flag, text] : strings) {
        if (!*text)
            continue;
        flags |= flag;
        // The count is in UTF-16 code units, so a Unicode string takes twice as many bytes as the
        // count.
        AppendU16(out, static_cast<std::uint16_t>((*text)->size()));
        if (unicodeStrings_)
            AppendUtf16(out, **text);
        else
            AppendCodePage(out, **text);
    }
    AppendU32(out, 0); // no extra data
    PutU32(out, kLnkFlagsAt, flags);
    return out;
}

// Each byte is widened to a UTF-16 unit, so "/tmp/a" becomes u"Z:\\tmp\\a".
std::u16string OnDriveZ(const std::string& path)
{
    std::u16string windows = u"Z:";
    for (const char c : path)
        windows += c == '/' ? u'\\' : static_cast<char16_t>(c);
    return windows;
}

} // namespace wavelory::test

#pragma once

#include "tests/support/LittleEndian.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace wavelory::test {

// Offsets of the fields of a shell link that tests damage on purpose: in the
// header, and in the link information counted from its start.
inline constexpr std::size_t kLnkHeaderSize = 0x4C;
inline constexpr std::size_t kLnkClassIdAt = 4;
inline constexpr std::size_t kLnkFlagsAt = 0x14;
inline constexpr std::size_t kLinkInfoSizeAt = 0;
inline constexpr std::size_t kLinkInfoHeaderSizeAt = 4;
inline constexpr std::size_t kLinkInfoVolumeIdAt = 0x0C;
inline constexpr std::size_t kLinkInfoLocalBasePathAt = 0x10;
inline constexpr std::size_t kLinkInfoCommonPathSuffixAt = 0x18;
inline constexpr std::size_t kLinkInfoLocalBasePathUnicodeAt = 0x1C;

// A Windows shell link (.lnk) built from its parts: the 0x4C-byte header,
// an optional item ID list, optional link information with a local path or a
// network share, the counted strings, and the empty extra-data terminator.
//
// Strings are UTF-16 code units. Where the link stores code-page strings,
// each unit is written as one byte (so u"\u00e9" is the Windows-1252 byte
// 0xE9) and units above 0xFF as '?', as Windows does for names the code
// page cannot spell.
class LnkBuilder {
public:
    // Item IDs, each given without its size field.
    LnkBuilder& IdList(const std::vector<Bytes>& items);
    // Link information with a volume and a local path. With `unicode` it also
    // carries the Unicode forms of both strings, and the longer header.
    LnkBuilder& LocalPath(
        std::u16string basePath, std::u16string suffix = {}, bool unicode = false);
    // Link information naming only a network share.
    LnkBuilder& NetworkShare(std::u16string netName, std::u16string suffix = {});
    // Counted strings: Unicode unless CodePageStrings() is called.
    LnkBuilder& Name(std::u16string name);
    LnkBuilder& RelativePath(std::u16string path);
    LnkBuilder& WorkingDir(std::u16string path);
    LnkBuilder& CodePageStrings();

    Bytes Build() const;
    // Where the link information starts in what Build() returns.
    std::size_t LinkInfoStart() const;
    // Where the counted strings start in what Build() returns.
    std::size_t StringDataStart() const;

private:
    Bytes LinkInfo() const;

    std::optional<Bytes> idList_;
    std::optional<std::u16string> basePath_;
    std::optional<std::u16string> netName_;
    std::u16string suffix_;
    bool unicodeLinkInfo_ = false;
    std::optional<std::u16string> name_;
    std::optional<std::u16string> relativePath_;
    std::optional<std::u16string> workingDir_;
    bool unicodeStrings_ = true;
};

// An ASCII `path` of this machine as Wine shows it to Windows programs: on
// drive Z:, with backslashes.
std::u16string OnDriveZ(const std::string& path);

} // namespace wavelory::test

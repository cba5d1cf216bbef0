/*
 * Tests of ParseLnk on shortcut files built by LnkBuilder: readable targets, damaged fields, every
 * truncation and every single-byte change. The damage cases build a full link, check that it
 * parses, then overwrite a field found from the builder's offsets for the link information and the
 * string data, and expect a refusal. Any target that is accepted carries a local path, a relative
 * path, or both.
 */
#include "app/shortcuts/LnkFile.h"

#include "tests/support/LnkBuilder.h"

#include <functional>
#include <gtest/gtest.h>

namespace wavelory {
namespace {

using test::Bytes;
using test::LnkBuilder;

// Writes value little-endian at offset at; at() throws rather than writing past the end.
void PutU32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes.at(at + i) = static_cast<std::uint8_t>(value >> (8 * i));
}

// A short made-up item ID, enough to have something to skip.
const Bytes kItem = {0x1F, 0x50, 0xE0, 0x4F, 0xD0, 0x20, 0xEA, 0x3A, 0x69, 0x10};

struct ReadCase {
    const char* what;
    LnkBuilder link;
    const char* localPath;
    const char* relativePath;
};

TEST(LnkFileTest, ReadsLocalAndRelativePaths)
{
    // Code-page strings are read as Windows-1252, so the bytes 0x80 and 0x9F come back as the euro
    // sign and Y with diaeresis; an unpaired surrogate becomes U+FFFD.
    const ReadCase cases[] = {
        {"code-page local path", LnkBuilder().LocalPath(u"C:\\Music\\intro.swf"),
            "C:\\Music\\intro.swf", ""},
        {"code page is Windows-1252", LnkBuilder().LocalPath(u"C:\\Caf\u00e9\\\u0080\u009f.swf"),
            "C:\\Caf\u00e9\\\u20ac\u0178.swf", ""},
        {"Unicode form preferred", LnkBuilder().LocalPath(u"C:\\\u65e5\u672c\\a.swf", {}, true),
            "C:\\\u65e5\u672c\\a.swf", ""},
        {"surrogate pair", LnkBuilder().LocalPath(u"C:\\\U0001F3B5.swf", {}, true),
            "C:\\\U0001F3B5.swf", ""},
        {"lone surrogate", LnkBuilder().LocalPath(u"C:\\\xD800.swf", {}, true), "C:\\\uFFFD.swf",
            ""},
        // The count after the string happens to be a low surrogate: a string
        // ends where its count says, so the two are not a pair.
        {"lone surrogate ending a counted string",
            LnkBuilder().RelativePath(u".\\a\xD800").WorkingDir(std::u16string(0xDC00, u'a')), "",
            ".\\a\uFFFD"},
        {"suffix after separator", LnkBuilder().LocalPath(u"C:\\Music\\", u"intro.swf"),
            "C:\\Music\\intro.swf", ""},
        {"suffix needing separator", LnkBuilder().LocalPath(u"C:\\Music", u"intro.swf"),
            "C:\\Music\\intro.swf", ""},
        {"Unicode suffix", LnkBuilder().LocalPath(u"D:\\", u"\u00e9t\u00e9\u4e2d.flv", true),
            "D:\\\u00e9t\u00e9\u4e2d.flv", ""},
        {"ID list before link info",
            LnkBuilder().IdList({kItem, kItem}).LocalPath(u"Z:\\home\\ann\\a.swf"),
            "Z:\\home\\ann\\a.swf", ""},
        {"relative path only", LnkBuilder().RelativePath(u"..\\music\\a.swf"), "",
            "..\\music\\a.swf"},
        {"code-page relative path",
            LnkBuilder().CodePageStrings().Name(u"n").RelativePath(u".\\\u00e9\u0080.swf"), "",
            ".\\\u00e9\u20ac.swf"},
        {"all parts",
            LnkBuilder()
                .IdList({kItem})
                .LocalPath(u"C:\\a\\", u"b.swf", true)
                .Name(u"My sound")
                .RelativePath(u".\\b.swf")
                .WorkingDir(u"C:\\a"),
            "C:\\a\\b.swf", ".\\b.swf"},
        {"network share with relative path",
            LnkBuilder().NetworkShare(u"\\\\server\\share", u"a.swf").RelativePath(u".\\a.swf"), "",
            ".\\a.swf"},
    };
    // Every case must parse; localPath and relativePath are compared as UTF-8, empty when that
    // part is absent.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        const auto target = ParseLnk(c.link.Build());
        ASSERT_TRUE(target.has_value());
        EXPECT_EQ(target->localPath, c.localPath);
        EXPECT_EQ(target->relativePath, c.relativePath);
    }
}

// A link with every part, for damaging.
LnkBuilder FullLink(bool unicodeLinkInfo)
{
    // Every part present, so each damage case finds the field it hits.
    return LnkBuilder()
        .IdList({kItem})
        .LocalPath(u"C:\\Music\\", u"intro.swf", unicodeLinkInfo)
        .Name(u"n")
        .RelativePath(u".\\intro.swf")
        .WorkingDir(u"C:\\Music");
}

// damage receives the bytes plus the link information's and the string data's start offsets.
struct DamageCase {
    const char* what;
    bool unicodeLinkInfo;
    std::function<void(Bytes&, std::size_t linkInfo, std::size_t stringData)> damage;
};

TEST(LnkFileTest, RefusesDamagedAndHostileLinks)
{
    const DamageCase cases[] = {
        {"truncated header", false,
            [](Bytes& b, auto, auto) {
                // Leaves only 0x40 bytes, too few for the whole header.
                b.resize(0x40);
            }},
        {"wrong header size", false,
            [](Bytes& b, auto, auto) {
                // The first byte belongs to the header size field, so any other value is refused.
                b[0] = 0x4D;
            }},
        {"wrong class id", false,
            [](Bytes& b, auto, auto) {
                b[test::kLnkClassIdAt + 15] = 0x47;
            }},
        {"ID list past the end", false,
            [](Bytes& b, auto, auto) {
                // Sets both bytes of the ID list's size to 0xFF, more than the rest of the file
                // holds.
                b[test::kLnkHeaderSize] = 0xFF;
                b[test::kLnkHeaderSize + 1] = 0xFF;
            }},
        {"link info size beyond the file", false,
            [](Bytes& b, std::size_t info, std::size_t) {
                // One byte more than remains from the link information's start to the end of the
                // file.
                PutU32(b, info, static_cast<std::uint32_t>(b.size() - info + 1));
            }},
        {"link info size wrapping", false,
            [](Bytes& b, std::size_t info, std::size_t) {
                // Added to the start offset, 0xFFFFFFFF must be caught rather than wrap around.
                PutU32(b, info, 0xFFFFFFFF);
            }},
        {"link info smaller than its header", false,
            [](Bytes& b, std::size_t info, std::size_t) {
                // Eight bytes cannot hold the header that the size field itself belongs to.
                PutU32(b, info, 8);
            }},
        {"link info header of no known size", false,
            [](Bytes& b, std::size_t info, std::size_t) {
                PutU32(b, info + test::kLinkInfoHeaderSizeAt, 0x20);
            }},
        {"link info header beyond link info", false,
            [](Bytes& b, std::size_t info, std::size_t) {
                PutU32(b, info + test::kLinkInfoHeaderSizeAt, 0x1000);
            }},
        {"volume ID past link info", false,
            [](Bytes& b, std::size_t info, std::size_t) {
                PutU32(b, info + test::kLinkInfoVolumeIdAt, 0x7FFFFFF0);
            }},
        {"base path offset past link info", false,
            [](Bytes& b, std::size_t info, std::size_t strings) {
                // Points the base path at the string data, which starts just past the link
                // information.
                PutU32(b, info + test::kLinkInfoLocalBasePathAt,
                    static_cast<std::uint32_t>(strings - info));
            }},
        {"base path offset into the header", false,
            [](Bytes& b, std::size_t info, std::size_t) {
                // Offset 4 falls inside the link information's own header.
                PutU32(b, info + test::kLinkInfoLocalBasePathAt, 4);
            }},
        {"Unicode offset far outside", true,
            [](Bytes& b, std::size_t info, std::size_t) {
                PutU32(b, info + test::kLinkInfoLocalBasePathUnicodeAt, 0xFFFFFFFE);
            }},
        // The terminators are the last bytes of the link information; the
        // zeros of the counted strings' lengths that follow must not count.
        {"unterminated code-page suffix", false,
            [](Bytes& b, std::size_t, std::size_t strings) {
                // strings - 1 is the last byte of the link information, the code-page suffix's
                // terminator.
                b[strings - 1] = 'x';
            }},
        {"unterminated Unicode suffix", true,
            [](Bytes& b, std::size_t, std::size_t strings) {
                // A Unicode terminator is two zero bytes, so overwriting the first leaves the
                // suffix unterminated.
                b[strings - 2] = 'x';
            }},
        {"counted string past the end", false,
            [](Bytes& b, std::size_t, std::size_t strings) {
                // The first counted string's count becomes 0xFFFF characters, far past the end.
                b[strings] = 0xFF;
                b[strings + 1] = 0xFF;
            }},
        {"zero in the relative path", false,
            [](Bytes& b, std::size_t, std::size_t strings) {
                // strings + 6 is the relative path's first character, after the name's two-byte
                // count, its one character and the path's own count; a zero there is refused
                // rather than cutting the path short.
                b[strings + 6] = 0;
            }},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LnkBuilder link = FullLink(c.unicodeLinkInfo);
        Bytes bytes = link.Build();
        // The undamaged link must parse first, so a refusal can only come from the damage.
        ASSERT_TRUE(ParseLnk(bytes).has_value());
        c.damage(bytes, link.LinkInfoStart(), link.StringDataStart());
        EXPECT_FALSE(ParseLnk(bytes).has_value());
    }
}

TEST(LnkFileTest, LinksWithoutLocalTargetGiveNothing)
{
    // Only an ID list and a name, or a network share without a relative path, give no local
    // target.
    EXPECT_FALSE(ParseLnk(LnkBuilder().IdList({kItem}).Name(u"n").Build()).has_value());
    EXPECT_FALSE(ParseLnk(LnkBuilder().NetworkShare(u"\\\\server\\share").Build()).has_value());

    // Windows ignores link information under this flag, and so do we.
    Bytes forced = LnkBuilder().LocalPath(u"C:\\a.swf").Build();
    // Sets that flag's bit in the second flags byte of an otherwise valid local link.
    forced[test::kLnkFlagsAt + 1] |= 0x01;
    EXPECT_FALSE(ParseLnk(forced).has_value());
}

TEST(LnkFileTest, EveryTruncationIsRefusedWithoutReadingPastIt)
{
    for (const bool unicode : {false, true}) {
        const Bytes whole = FullLink(unicode).Build();
        // Only the trailing extra-data terminator may go missing.
        for (std::size_t size = 0; size + 4 < whole.size(); ++size) {
            const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
            EXPECT_FALSE(ParseLnk(cut).has_value()) << size;
        }
    }
}

TEST(LnkFileTest, AnyByteMadeHostileStaysInBounds)
{
    // Sanitizer builds catch a read outside; here each result must still be
    // a usable target.
    const Bytes whole = FullLink(true).Build();
    // Each byte in turn takes four values at the zero, signed and unsigned edges, one change at a
    // time.
    for (std::size_t at = 0; at < whole.size(); ++at) {
        for (const std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
            Bytes bytes = whole;
            bytes[at] = value;
            const auto target = ParseLnk(bytes);
            // A change may still be accepted, but an accepted target must name some path.
            if (target) {
                EXPECT_FALSE(target->localPath.empty() && target->relativePath.empty()) << at;
            }
        }
    }
}

} // namespace
} // namespace wavelory

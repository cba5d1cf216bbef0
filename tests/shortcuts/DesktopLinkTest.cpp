/*
 * Table-driven test of ParseDesktopLink, in which each case gives an entry's text and the local
 * path it must yield, or nullopt when the entry must be refused.
 */
#include "app/shortcuts/DesktopLink.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

// path is nullopt when the text must give no path.
struct DesktopCase {
    const char* what;
    std::string_view text;
    std::optional<std::string> path;
};

TEST(DesktopLinkTest, FileUrlsOfLinkEntries)
{
    const DesktopCase cases[] = {
        {"plain", "[Desktop Entry]\nType=Link\nURL=file:///home/ann/a.swf\n", "/home/ann/a.swf"},
        {"percent-encoded", "[Desktop Entry]\nType=Link\nURL=file:///a%20b%2Fc.swf", "/a b/c.swf"},
        {"UTF-8 encoded", "[Desktop Entry]\nType=Link\nURL=file:///m%C3%BCsik.swf",
            "/m\u00fcsik.swf"},
        {"localhost", "[Desktop Entry]\nType=Link\nURL=file://LocalHost/a.swf", "/a.swf"},
        {"no authority", "[Desktop Entry]\nType=Link\nURL=file:/a.swf", "/a.swf"},
        {"scheme in capitals", "[Desktop Entry]\nType=Link\nURL=FILE:///a.swf", "/a.swf"},
        {"value escapes", "[Desktop Entry]\nType=Link\nURL=file:///a\\sb\\\\.swf", "/a b\\.swf"},
        {"CRLF, BOM, comments, blanks and spaces around '='",
            "\xEF\xBB\xBF# made by hand\r\n\r\n[Desktop Entry]\r\n#URL=file:///no.swf\r\n"
            "Name=Intro\r\nURL = file:///a.swf  \r\n  Type=Link\r\n",
            "/a.swf"},
        {"localized keys ignored",
            "[Desktop Entry]\nType=Link\nURL[de]=file:///de.swf\nURL=file:///a.swf\n"
            "URL[fr]=file:///fr.swf\n",
            "/a.swf"},
        {"later groups ignored",
            "[Desktop Entry]\nType=Link\nURL=file:///a.swf\n[Other]\nURL=file:///b.swf\n",
            "/a.swf"},

        {"only a localized URL", "[Desktop Entry]\nType=Link\nURL[de]=file:///de.swf\n",
            std::nullopt},
        {"URL in a later group", "[Desktop Entry]\nType=Link\n[Other]\nURL=file:///a.swf\n",
            std::nullopt},
        {"first group another", "[Other]\nX=1\n[Desktop Entry]\nType=Link\nURL=file:///a.swf\n",
            std::nullopt},
        {"keys before any group", "Type=Link\nURL=file:///a.swf\n", std::nullopt},
        {"application entry", "[Desktop Entry]\nType=Application\nURL=file:///a.swf\n",
            std::nullopt},
        {"no type", "[Desktop Entry]\nURL=file:///a.swf\n", std::nullopt},
        {"keys are case-sensitive", "[Desktop Entry]\ntype=Link\nurl=file:///a.swf\n",
            std::nullopt},
        {"other scheme", "[Desktop Entry]\nType=Link\nURL=https://example.com/a.swf\n",
            std::nullopt},
        {"other host", "[Desktop Entry]\nType=Link\nURL=file://server/a.swf\n", std::nullopt},
        {"host without path", "[Desktop Entry]\nType=Link\nURL=file://localhost\n", std::nullopt},
        {"relative file URL", "[Desktop Entry]\nType=Link\nURL=file:a.swf\n", std::nullopt},
        {"fragment", "[Desktop Entry]\nType=Link\nURL=file:///a.swf#t=3\n", std::nullopt},
        {"broken escape", "[Desktop Entry]\nType=Link\nURL=file:///a%2\n", std::nullopt},
        {"not hex", "[Desktop Entry]\nType=Link\nURL=file:///a%zz.swf\n", std::nullopt},
        {"encoded zero byte", "[Desktop Entry]\nType=Link\nURL=file:///a%00.swf\n", std::nullopt},
        {"empty", "", std::nullopt},
    };
    // SCOPED_TRACE names the failing case, since every check shares this one line.
    for (const DesktopCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ParseDesktopLink(c.text), c.path);
    }
}

} // namespace
} // namespace wavelory

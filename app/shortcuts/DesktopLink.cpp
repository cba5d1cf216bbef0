/*
 * Finds the local file a desktop entry of Type=Link points to. ParseDesktopLink walks the text
 * line by line, keeping only the Type and URL values of the first group, which must be [Desktop
 * Entry]; it stops at the next group. Values are trimmed and unescaped before they are stored. The
 * URL then goes to PathOfFileUrl, which checks the scheme and host and percent-decodes the path. A
 * failure at any step gives nothing.
 */
#include "app/shortcuts/DesktopLink.h"

#include <cctype>

namespace wavelory {
namespace {

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    // A trailing '\r' is dropped too, so CRLF lines read like LF ones; a leading one stays.
    while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The cast keeps bytes above 0x7F out of the negative range that std::tolower does not
        // accept.
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// The escapes a desktop entry's string values know: \s \n \t \r \\.
// Any other backslash stays as written.
std::string Unescaped(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // A backslash as the last character has nothing to escape and is copied as written.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[i + 1]) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            // Only the backslash is copied here, and continue skips the ++i below, so the next
            // character gets its own turn: "\q" stays "\q".
            out += value[i];
            continue;
        }
        // Steps past the escape's second character.
        ++i;
    }
    return out;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::optional<std::string> PercentDecoded(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Fewer than three characters from the '%' cannot hold two hex digits: in "a%4" the '%' at
        // i=1 leaves only 2.
        if (text.size() - i < 3)
            return std::nullopt;
        const int high = HexValue(text[i + 1]);
        const int low = HexValue(text[i + 2]);
        // A zero byte would cut the path short wherever it is used.
        if (high < 0 || low < 0 || (high == 0 && low == 0))
            return std::nullopt;
        // "%41" gives high 4 and low 1, so the byte is 0x41, 'A'.
        out += static_cast<char>(high << 4 | low);
        i += 2;
    }
    return out;
}

// The local path of a file: URL: "file:/p", "file:///p" or
// "file://localhost/p".
std::optional<std::string> PathOfFileUrl(std::string_view url)
{
    constexpr std::string_view scheme = "file:";
    if (url.size() < scheme.size() || !EqualsIgnoringCase(url.substr(0, scheme.size()), scheme))
        return std::nullopt;
    std::string_view rest = url.substr(scheme.size());
    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        const std::size_t pathAt = rest.find('/');
        if (pathAt == std::string_view::npos)
            return std::nullopt;
        const std::string_view host = rest.substr(0, pathAt);
        if (!host.empty() && !EqualsIgnoringCase(host, "localhost"))
            return std::nullopt;
        rest.remove_prefix(pathAt);
    }
    // A query or fragment would make the rest something other than a file
    // name; a name holding those characters has them percent-encoded.
    if (!rest.starts_with('/') || rest.find_first_of("?#") != std::string_view::npos)
        return std::nullopt;
    return PercentDecoded(rest);
}

} // namespace

std::optional<std::string> ParseDesktopLink(std::string_view text)
{
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);

    bool inFirstGroup = false;
    std::optional<std::string> type;
    std::optional<std::string> url;
    while (!text.empty()) {
        const std::size_t lineEnd = text.find('\n');
        const std::string_view line = Trimmed(text.substr(0, lineEnd));
        // Without a newline the whole rest is the last line, and removing all of it ends the loop.
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);

        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // A second group ends the reading; keys after it are never looked at.
            if (inFirstGroup)
                break;
            // The first header must match exactly after trimming, so "[desktop entry]" fails.
            if (line != "[Desktop Entry]")
                return std::nullopt;
            inFirstGroup = true;
            continue;
        }
        const std::size_t equals = line.find('=');
        // Key lines before any group header and lines without '=' are skipped.
        if (!inFirstGroup || equals == std::string_view::npos)
            continue;
        // Localized keys such as URL[de] have other names and fall through.
        const std::string_view key = Trimmed(line.substr(0, equals));
        const std::string value = Unescaped(Trimmed(line.substr(equals + 1)));
        // A key given twice keeps its last value.
        if (key == "Type")
            type = value;
        else if (key == "URL")
            url = value;
    }

    // A missing Type fails too, because an empty optional never equals "Link"; the comparison is
    // case-sensitive.
    if (type != "Link" || !url)
        return std::nullopt;
    return PathOfFileUrl(*url);
}

} // namespace wavelory

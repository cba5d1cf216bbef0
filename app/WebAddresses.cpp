/*
 * Builds the addresses the program opens: the homepage and support address as constants, an
 * update-check URL that carries the version and build as query values, and two mailto: URLs.
 * MailUrl puts the recipient in as given, percent-encodes the subject and body through
 * EncodeMailField, and adds the body only when it is not empty.
 */
#include "app/WebAddresses.h"

#include "app/Texts.h"
#include "app/Version.h"

namespace wavelory::web {

const std::string_view kHomepage = "https://www.wavelory.com/";
const std::string_view kSupportEmail = "support@wavelory.com";

namespace {

// Percent-encodes a header value of a mailto: address. Letters, digits and
// the delimiters a value may hold stay; '+' is encoded too, because some
// mail programs read it as a space.
std::string EncodeMailField(std::string_view text)
{
    static constexpr std::string_view kKept = "-._~!$'()*,;:@";
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    // Each byte becomes at most three characters ("%XX"), so this reserve covers the worst case.
    encoded.reserve(text.size() * 3);
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool alphanumeric = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
            (byte >= '0' && byte <= '9');
        if (alphanumeric || kKept.find(c) != std::string_view::npos) {
            encoded += c;
        } else {
            encoded += '%';
            // The high nibble comes first, then the low one: a space (0x20) becomes "%20" and '+'
            // (0x2B) becomes "%2B".
            encoded += kHex[byte >> 4];
            encoded += kHex[byte & 0x0F];
        }
    }
    return encoded;
}

std::string MailUrl(std::string_view recipient, std::string_view subject, std::string_view body)
{
    // The recipient is not encoded, and an empty one yields "mailto:?subject=...", which leaves
    // the mail program to ask for an address.
    std::string url = "mailto:" + std::string(recipient) + "?subject=" + EncodeMailField(subject);
    if (!body.empty())
        url += "&body=" + EncodeMailField(body);
    return url;
}

} // namespace

std::string UpdateCheckUrl()
{
    // kHomepage ends in '/', so "update/" joins it without a doubled or missing slash.
    return std::string(kHomepage) + "update/?Ver=" + std::string(version::kVersion) +
        "&Build=" + std::string(version::kBuild);
}

std::string FeedbackMailUrl()
{
    return MailUrl(kSupportEmail,
        std::string(texts::kAppTitle) + " " + std::string(version::kVersion) + " feedback", {});
}

std::string TellAFriendMailUrl()
{
    return MailUrl({}, std::string(texts::kAppTitle) + " - very COOL application!!!",
        "Download from " + std::string(kHomepage));
}

} // namespace wavelory::web

/*
 * Builds JSON text by hand. JsonString quotes and escapes a string, passing valid UTF-8 through
 * and writing any invalid byte as a lone surrogate escape. JsonObject appends key-value pairs onto
 * its text buffer through chainable adders, each placing the comma and quoted key by way of Key.
 */
#include "cli/Json.h"

#include "core/common/Utf8.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace wavelory::cli {

std::string JsonString(std::string_view text)
{
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x80) {
            const std::size_t length = Utf8SequenceLength(text, i);
            if (length == 0) {
                // Not UTF-8: the byte as a lone low surrogate, as Python's
                // "surrogateescape" writes it, so the name reads back byte
                // for byte.
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\udc%02x", c);
                json += escaped;
                ++i;
            } else {
                json.append(text.substr(i, length));
                i += length;
            }
            continue;
        }
        ++i;
        switch (c) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        default:
            if (c < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                json += escaped;
            } else {
                json += static_cast<char>(c);
            }
        }
    }
    return json + "\"";
}

JsonObject& JsonObject::Key(std::string_view key)
{
    // Once the buffer holds more than one character, a pair is already there, so a comma comes
    // first.
    if (text_.size() > 1)
        text_ += ",";
    text_ += JsonString(key) + ":";
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::string_view text)
{
    Key(key).text_ += JsonString(text);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, std::int64_t number)
{
    Key(key).text_ += std::to_string(number);
    return *this;
}

JsonObject& JsonObject::Add(std::string_view key, bool value)
{
    Key(key).text_ += value ? "true" : "false";
    return *this;
}

JsonObject& JsonObject::AddNumber(std::string_view key, double number)
{
    // NaN and infinity have no JSON form and become null.
    if (!std::isfinite(number))
        return AddNull(key);
    char text[32];
    // to_chars writes the shortest text that reads back to the same double, so 1.202 stays
    // "1.202".
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, number);
    Key(key).text_.append(text, end.ptr);
    return *this;
}

JsonObject& JsonObject::AddNull(std::string_view key)
{
    Key(key).text_ += "null";
    return *this;
}

JsonObject& JsonObject::AddRaw(std::string_view key, std::string_view json)
{
    // Appended without checking, so the caller must pass well-formed JSON.
    Key(key).text_.append(json);
    return *this;
}

} // namespace wavelory::cli

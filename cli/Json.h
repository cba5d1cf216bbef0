#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wavelory::cli {

// A JSON string literal. Bytes that are not UTF-8 become U+FFFD, so every
// line stays valid JSON whatever a file name holds.
std::string JsonString(std::string_view text);

// Builds one JSON object, member by member.
class JsonObject {
public:
    JsonObject& Add(std::string_view key, std::string_view text);
    JsonObject& Add(std::string_view key, const char* text)
    {
        return Add(key, std::string_view(text));
    }
    JsonObject& Add(std::string_view key, std::int64_t number);
    JsonObject& Add(std::string_view key, bool value);
    // The shortest text that reads back as `number`; null when it is not
    // finite, which JSON cannot hold.
    JsonObject& AddNumber(std::string_view key, double number);
    JsonObject& AddNull(std::string_view key);
    // `json` is already a JSON value (an object or an array).
    JsonObject& AddRaw(std::string_view key, std::string_view json);

    std::string Text() const { return text_ + "}"; }

private:
    JsonObject& Key(std::string_view key);

    std::string text_ = "{";
};

} // namespace wavelory::cli

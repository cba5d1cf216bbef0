#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace wavelory::cli {

// A JSON string literal. A byte that is not part of UTF-8 (a file name in
// another encoding) is written as the escape of a lone low surrogate,
// "\udc80" to "\udcff" for the bytes 0x80 to 0xFF, as Python's
// "surrogateescape" error handler does: every line stays JSON, and the name
// reads back byte for byte (json.loads, then os.fsencode).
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

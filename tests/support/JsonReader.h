#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wavelory::test {

struct JsonMember;

// One JSON value as a test reads back what a program printed.
struct JsonValue {
    enum class Type { Null, Bool, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    // A number written without fraction or exponent that fits, exactly.
    std::optional<std::int64_t> integer;
    std::string text; // a string's, in UTF-8
    std::vector<JsonValue> items; // an array's
    std::vector<JsonMember> members; // an object's, in order

    // The first member named `key`; nullptr when there is none or this is no
    // object.
    const JsonValue* Find(std::string_view key) const;
};

struct JsonMember {
    std::string name;
    JsonValue value;
};

// The one value `text` holds, surrounded by nothing but white space; nothing
// for anything else, and for more than 64 objects and arrays one inside
// another.
std::optional<JsonValue> ParseJson(std::string_view text);

} // namespace wavelory::test

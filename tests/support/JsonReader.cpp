/*
 * Parses one JSON text into a JsonValue tree with a recursive-descent Parser that walks a
 * string_view with a single cursor, `at_`. Value looks at the next character and hands off to
 * Object, Array, String, Number or a literal word, and containers call Value again for each
 * element with the depth raised by one. Each step returns false at the first byte that breaks the
 * grammar, and that false runs straight up to ParseJson, which then yields nothing. Find then
 * looks up object members in the finished tree.
 */
#include "tests/support/JsonReader.h"

#include <charconv>
#include <utility>

namespace wavelory::test {
namespace {

// The top value is at depth 0 and a container may open only while depth < 64, so 64 nested
// containers parse and the 65th fails.
constexpr int kMaxDepth = 64; // objects and arrays one inside another

class Parser {
public:
    explicit Parser(std::string_view text)
        : text_(text)
    {
    }

    // Succeeds only when one value is followed by nothing but white space, so "1 2" fails at the
    // check on `at_`.
    std::optional<JsonValue> Document()
    {
        JsonValue value;
        if (!Value(value, 0))
            return std::nullopt;
        SkipSpace();
        if (at_ != text_.size())
            return std::nullopt;
        return value;
    }

private:
    void SkipSpace()
    {
        while (at_ < text_.size() &&
            (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
            ++at_;
    }

    bool Take(char c)
    {
        if (at_ >= text_.size() || text_[at_] != c)
            return false;
        ++at_;
        return true;
    }

    // Matches `word` byte for byte at the cursor, so a short tail such as "tru" at the end of the
    // text fails the comparison.
    bool Word(std::string_view word)
    {
        if (text_.substr(at_, word.size()) != word)
            return false;
        at_ += word.size();
        return true;
    }

    // Callers always pass a freshly built JsonValue, so the defaults stand where a case sets
    // nothing: "false" keeps `boolean` false, and "null" keeps the Null type.
    bool Value(JsonValue& value, int depth)
    {
        SkipSpace();
        if (at_ >= text_.size())
            return false;
        switch (text_[at_]) {
        case '{':
            return depth < kMaxDepth && Object(value, depth);
        case '[':
            return depth < kMaxDepth && Array(value, depth);
        case '"':
            value.type = JsonValue::Type::String;
            return String(value.text);
        case 't':
            value.type = JsonValue::Type::Bool;
            value.boolean = true;
            return Word("true");
        case 'f':
            value.type = JsonValue::Type::Bool;
            return Word("false");
        case 'n':
            return Word("null");
        default:
            // Anything else, including a leading '+', goes to Number, which rejects what does not
            // start with '-' or a digit.
            return Number(value);
        }
    }

    bool Object(JsonValue& value, int depth)
    {
        value.type = JsonValue::Type::Object;
        // Skips the '{' that Value has already seen.
        ++at_;
        SkipSpace();
        if (Take('}'))
            return true;
        do {
            SkipSpace();
            std::string key;
            if (!String(key))
                return false;
            SkipSpace();
            if (!Take(':'))
                return false;
            // The member goes in first so that its value is parsed straight into the vector.
            // Duplicate names are all kept in order, and Find returns the first.
            value.members.push_back({std::move(key), JsonValue()});
            if (!Value(value.members.back().value, depth + 1))
                return false;
            SkipSpace();
        } while (Take(','));
        return Take('}');
    }

    bool Array(JsonValue& value, int depth)
    {
        value.type = JsonValue::Type::Array;
        ++at_;
        SkipSpace();
        if (Take(']'))
            return true;
        // A trailing comma fails: in "[1,]" the ']' reaches Number and is rejected.
        do {
            value.items.emplace_back();
            if (!Value(value.items.back(), depth + 1))
                return false;
            SkipSpace();
        } while (Take(','));
        return Take(']');
    }

    bool Hex4(unsigned& code)
    {
        if (text_.size() - at_ < 4)
            return false;
        const char* first = text_.data() + at_;
        // Base 16 takes both letter cases, and the end check needs all four to be digits, so
        // "12g4" stops at 'g' and fails.
        const auto [end, error] = std::from_chars(first, first + 4, code, 16);
        if (error != std::errc() || end != first + 4)
            return false;
        at_ += 4;
        return true;
    }

    // Writes one code point as UTF-8 in one to four bytes; U+00E9, for example, gives 0xC3 0xA9.
    static void AppendUtf8(std::string& out, unsigned code)
    {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    bool Escape(std::string& out)
    {
        if (at_ >= text_.size())
            return false;
        const char c = text_[at_++];
        switch (c) {
        case '"':
        case '\\':
        case '/':
            out += c;
            return true;
        case 'b':
            out += '\b';
            return true;
        case 'f':
            out += '\f';
            return true;
        case 'n':
            out += '\n';
            return true;
        case 'r':
            out += '\r';
            return true;
        case 't':
            out += '\t';
            return true;
        case 'u':
            break;
        default:
            return false;
        }
        unsigned code = 0;
        if (!Hex4(code))
            return false;
        if (code >= 0xD800 && code < 0xDC00) {
            // A high surrogate takes the low one that must follow.
            unsigned low = 0;
            if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low >= 0xE000)
                return false;
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
        } else if (code >= 0xDC00 && code < 0xE000) {
            return false;
        }
        AppendUtf8(out, code);
        return true;
    }

    bool String(std::string& out)
    {
        if (!Take('"'))
            return false;
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c == '"')
                return true;
            // Raw control characters must be escaped. Other bytes are copied as they are, so UTF-8
            // in the text passes through without checks.
            if (static_cast<unsigned char>(c) < 0x20)
                return false;
            if (c != '\\')
                out += c;
            else if (!Escape(out))
                return false;
        }
        // Text that ends before the closing quote.
        return false;
    }

    // Checks the JSON number grammar by moving the cursor, then converts the whole span it passed
    // over.
    bool Number(JsonValue& value)
    {
        const std::size_t start = at_;
        Take('-');
        // A zero stands alone: JSON has no leading zeros.
        if (!Take('0') && !SkipDigits())
            return false;
        bool whole = true;
        if (Take('.')) {
            whole = false;
            if (!SkipDigits())
                return false;
        }
        if (Take('e') || Take('E')) {
            whole = false;
            if (!Take('+'))
                Take('-');
            if (!SkipDigits())
                return false;
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + at_;
        value.type = JsonValue::Type::Number;
        if (std::from_chars(first, last, value.number).ec != std::errc())
            return false;
        std::int64_t integer = 0;
        // Only text with no fraction or exponent that fits in 64 bits sets `integer`: "1e2" gives
        // the number 100 with no integer, and 2^63 gives a number but fails the range.
        if (whole && std::from_chars(first, last, integer).ec == std::errc())
            value.integer = integer;
        return true;
    }

    bool SkipDigits()
    {
        const std::size_t start = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
            ++at_;
        return at_ > start;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

} // namespace

// A linear search. On anything but an object, `members` is empty, so the result is nullptr.
const JsonValue* JsonValue::Find(std::string_view key) const
{
    for (const JsonMember& member : members) {
        if (member.name == key)
            return &member.value;
    }
    return nullptr;
}

std::optional<JsonValue> ParseJson(std::string_view text)
{
    return Parser(text).Document();
}

} // namespace wavelory::test

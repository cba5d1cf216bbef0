/*
 * Orders two list texts by the form a column's sort kind expects. LeadingNumber is the shared
 * parser: it reads blanks, a sign, digits and a fraction. SizeWithUnit scales that number by
 * powers of 1024. Fields splits a text into a fixed count of integers. Dates compare field by
 * field; durations compare by their total seconds. Wherever a separator is missing, the text
 * counts as having no form. Two such texts tie, and one sorts before any text that has the form.
 */
#include "app/SortKinds.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <optional>

namespace wavelory {
namespace {

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

template <typename T> int Order(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// The decimal number at the start of `text` after blanks, with its sign and
// fraction; 0 when there is none. `rest` receives what follows it.
double LeadingNumber(std::string_view text, std::string_view* rest = nullptr)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    double value = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i)
        value = value * 10 + (text[i] - '0');
    // A fraction is read only when a digit follows the dot, so for "3." the value is 3 and `rest`
    // starts at the dot.
    if (i + 1 < text.size() && text[i] == '.' && IsDigit(text[i + 1])) {
        double scale = 0.1;
        for (++i; i < text.size() && IsDigit(text[i]); ++i, scale *= 0.1)
            value += (text[i] - '0') * scale;
    }
    if (rest != nullptr)
        *rest = text.substr(i);
    return negative ? -value : value;
}

double SizeWithUnit(std::string_view text)
{
    std::string_view rest;
    // For "1.5 MB" the value is 1.5 and rest is "MB". 'M' is index 1 in kUnits, so the loop
    // multiplies twice, giving 1572864. A letter outside "KMGT", such as "B", leaves the value
    // unscaled.
    double value = LeadingNumber(text, &rest);
    if (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    if (rest.empty())
        return value;
    constexpr std::string_view kUnits = "KMGT";
    const std::size_t unit =
        kUnits.find(static_cast<char>(std::toupper(static_cast<unsigned char>(rest.front()))));
    for (std::size_t i = 0; unit != std::string_view::npos && i <= unit; ++i)
        value *= 1024;
    return value;
}

// The integers of a text made of `Count` numbers joined by `separator`;
// nothing when a separator is missing.
template <std::size_t Count>
std::optional<std::array<std::int64_t, Count>> Fields(std::string_view text, char separator)
{
    std::array<std::int64_t, Count> fields{};
    for (std::size_t i = 0; i < Count; ++i) {
        std::string_view rest;
        // Each field is truncated to an integer, and a field with no digits reads as 0. The last
        // field is read without looking for a separator after it.
        fields[i] = static_cast<std::int64_t>(LeadingNumber(text, &rest));
        if (i + 1 == Count)
            break;
        const std::size_t next = text.find(separator);
        if (next == std::string_view::npos)
            return std::nullopt;
        text.remove_prefix(next + 1);
    }
    return fields;
}

template <std::size_t Count>
int CompareFields(std::string_view a, std::string_view b, char separator)
{
    const auto left = Fields<Count>(a, separator);
    const auto right = Fields<Count>(b, separator);
    // Order on bools puts false before true, so a text lacking a separator sorts first, and two
    // such texts tie.
    if (!left || !right)
        return Order(left.has_value(), right.has_value());
    // std::array compares element by element, so a date orders by year, then month, then day.
    return Order(*left, *right);
}

std::int64_t Seconds(const std::array<std::int64_t, 2>& fields)
{
    return fields[0] * 60 + fields[1];
}

std::int64_t Seconds(const std::array<std::int64_t, 3>& fields)
{
    return (fields[0] * 60 + fields[1]) * 60 + fields[2];
}

template <std::size_t Count> int CompareDurations(std::string_view a, std::string_view b)
{
    const auto left = Fields<Count>(a, ':');
    const auto right = Fields<Count>(b, ':');
    if (!left || !right)
        return Order(left.has_value(), right.has_value());
    // Compared as total seconds, not field by field. So "100:00" is 6000 seconds and sorts after
    // "99:59", which is 5999.
    return Order(Seconds(*left), Seconds(*right));
}

} // namespace

int CompareTexts(SortKind kind, std::string_view a, std::string_view b)
{
    switch (kind) {
    case SortKind::Text:
        return Order(a, b);
    case SortKind::Number:
        return Order(LeadingNumber(a), LeadingNumber(b));
    case SortKind::SizeWithUnit:
        return Order(SizeWithUnit(a), SizeWithUnit(b));
    case SortKind::Date:
        return CompareFields<3>(a, b, '-');
    case SortKind::MinutesSeconds:
        return CompareDurations<2>(a, b);
    case SortKind::HoursMinutesSeconds:
        return CompareDurations<3>(a, b);
    }
    // Reached only for a value that is none of the enumerators.
    return 0;
}

} // namespace wavelory

#pragma once

#include <string_view>

namespace wavelory {

// How a list column compares two of its texts when the user sorts by it.
enum class SortKind {
    Text = 0, // byte order, case-sensitive
    Number = 1, // the leading decimal number ("320 x 240" by 320, "44.1 kHz" by 44.1)
    SizeWithUnit = 2, // "1.5 MB": a number, an optional space, K, M, G or T
    Date = 3, // "2024-05-17": three numbers joined by '-'
    MinutesSeconds = 4, // "03:25"
    HoursMinutesSeconds = 5, // "01:03:25"
};

// Negative, zero or positive as `a` sorts before, with or after `b` in
// ascending order. Texts without the kind's form (an empty length, say)
// compare equal to each other and before every text that has it: were they
// equal to all, the order would not be transitive, and sorting with it is
// undefined.
int CompareTexts(SortKind kind, std::string_view a, std::string_view b);

} // namespace wavelory

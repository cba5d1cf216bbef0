#pragma once

#include <array>
#include <string_view>

namespace wavelory {

enum class ColumnAlignment { Left, Right };

// One column of a list: its title, its width in pixels and how its texts
// are aligned. How it sorts is up to the values of its cells (RowTexts.h).
// In a list with stretching columns those share the width the others, fit
// to their contents, leave; `width` is then only their least.
struct ListColumn {
    std::string_view title;
    int width = 0;
    ColumnAlignment alignment = ColumnAlignment::Left;
    bool stretches = false;
};

extern const std::array<ListColumn, 9> kSourceListColumns;
extern const std::array<ListColumn, 8> kOutputListColumns;
extern const std::array<ListColumn, 7> kMergeMp3ListColumns;
extern const std::array<ListColumn, 4> kMergeSourceListColumns;

} // namespace wavelory

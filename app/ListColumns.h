#pragma once

#include <array>
#include <string_view>

namespace wavelory {

enum class ColumnAlignment { Left, Right };

// One column of a list: its title, its width in pixels and how its texts
// are aligned. How it sorts is up to the values of its cells (RowTexts.h).
struct ListColumn {
    std::string_view title;
    int width = 0;
    ColumnAlignment alignment = ColumnAlignment::Left;
};

extern const std::array<ListColumn, 9> kSourceListColumns;
extern const std::array<ListColumn, 8> kOutputListColumns;
extern const std::array<ListColumn, 7> kMergeMp3ListColumns;
extern const std::array<ListColumn, 4> kMergeSourceListColumns;

} // namespace wavelory

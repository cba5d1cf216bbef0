#pragma once

#include "app/SortKinds.h"

#include <array>
#include <string_view>

namespace wavelory {

enum class ColumnAlignment { Left, Right };

// One column of a list: its title, its width in pixels, how its texts are
// aligned and how they sort.
struct ListColumn {
    std::string_view title;
    int width = 0;
    ColumnAlignment alignment = ColumnAlignment::Left;
    SortKind sortKind = SortKind::Text;
};

extern const std::array<ListColumn, 9> kSourceListColumns;
extern const std::array<ListColumn, 8> kOutputListColumns;
// The merge dialog's lists sort every column as text.
extern const std::array<ListColumn, 7> kMergeMp3ListColumns;
extern const std::array<ListColumn, 4> kMergeSourceListColumns;

} // namespace wavelory

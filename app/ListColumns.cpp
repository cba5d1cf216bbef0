/*
 * Defines the columns of the four lists, each entry giving a title, a width in pixels and an
 * alignment; only File and Path in the source and output lists are flagged to stretch.
 */
#include "app/ListColumns.h"

namespace wavelory {
namespace {
constexpr ColumnAlignment kLeft = ColumnAlignment::Left;
constexpr ColumnAlignment kRight = ColumnAlignment::Right;
// Named so that the fourth field of an entry reads as what it means; entries that leave it out
// keep false.
constexpr bool kStretches = true;
} // namespace

const std::array<ListColumn, 9> kSourceListColumns{{
    {"No.", 35, kLeft},
    {"File", 125, kLeft, kStretches},
    {"Status", 80, kRight},
    {"Ver", 35, kRight},
    {"Dimension", 65, kLeft},
    {"Length", 50, kRight},
    {"Rate", 45, kRight},
    {"Frames", 55, kRight},
    {"Path", 200, kLeft, kStretches},
}};

const std::array<ListColumn, 8> kOutputListColumns{{
    {"No.", 35, kLeft},
    {"File", 120, kLeft, kStretches},
    {"Format", 50, kLeft},
    {"Length", 50, kRight},
    {"Bits", 35, kRight},
    {"Freq.", 60, kRight},
    {"Ch.", 45, kLeft},
    {"Path", 200, kLeft, kStretches},
}};

const std::array<ListColumn, 7> kMergeMp3ListColumns{{
    {"No.", 35, kLeft},
    {"File", 120, kLeft},
    {"Length", 70, kLeft},
    {"Freq.", 65, kRight},
    {"Ch.", 60, kLeft},
    {"Bits", 40, kRight},
    {"Path", 200, kLeft},
}};

// The only list whose No. column is aligned right; every other list aligns it left.
const std::array<ListColumn, 4> kMergeSourceListColumns{{
    {"No.", 35, kRight},
    {"File", 120, kLeft},
    {"Sounds", 80, kLeft},
    {"Path", 230, kLeft},
}};

} // namespace wavelory

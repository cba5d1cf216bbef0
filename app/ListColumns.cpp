#include "app/ListColumns.h"

namespace wavelory {
namespace {
constexpr ColumnAlignment kLeft = ColumnAlignment::Left;
constexpr ColumnAlignment kRight = ColumnAlignment::Right;
} // namespace

const std::array<ListColumn, 9> kSourceListColumns{{
    {"No.", 35, kLeft, SortKind::Number},
    {"File", 125, kLeft, SortKind::Text},
    {"Status", 80, kRight, SortKind::Text},
    {"Ver", 35, kRight, SortKind::Number},
    {"Dimension", 65, kLeft, SortKind::Number},
    {"Length", 50, kRight, SortKind::MinutesSeconds},
    {"Rate", 45, kRight, SortKind::Number},
    {"Frames", 55, kRight, SortKind::Number},
    {"Path", 200, kLeft, SortKind::Text},
}};

const std::array<ListColumn, 8> kOutputListColumns{{
    {"No.", 35, kLeft, SortKind::Number},
    {"File", 120, kLeft, SortKind::Text},
    {"Format", 50, kLeft, SortKind::Text},
    {"Length", 50, kRight, SortKind::MinutesSeconds},
    {"Bits", 35, kRight, SortKind::Number},
    {"Freq.", 60, kRight, SortKind::Number},
    {"Ch.", 45, kLeft, SortKind::Text},
    {"Path", 200, kLeft, SortKind::Text},
}};

const std::array<ListColumn, 7> kMergeMp3ListColumns{{
    {"No.", 35, kLeft, SortKind::Text},
    {"MP3 File", 120, kLeft, SortKind::Text},
    {"Time", 70, kLeft, SortKind::Text},
    {"Rate", 65, kRight, SortKind::Text},
    {"Type", 60, kLeft, SortKind::Text},
    {"Bits", 40, kRight, SortKind::Text},
    {"Path", 200, kLeft, SortKind::Text},
}};

const std::array<ListColumn, 4> kMergeSourceListColumns{{
    {"No.", 35, kRight, SortKind::Text},
    {"SWF/FLV File", 120, kLeft, SortKind::Text},
    {"Sounds", 80, kLeft, SortKind::Text},
    {"Path", 230, kLeft, SortKind::Text},
}};

} // namespace wavelory

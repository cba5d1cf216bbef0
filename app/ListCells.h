#pragma once

#include <cstdint>
#include <string>
#include <variant>

// What the rows of the lists hold: cells that show a text and sort by a
// value made from the record, and the ids of the records they show.
namespace wavelory {

// A cell's sort value: a whole number (seconds, Hz, a count) or a text
// compared byte by byte. Values compare as std::variant does: a cell without
// one sorts before every cell that has one and ties with the others without,
// so that sorting by them stays a strict weak order.
using SortValue = std::variant<std::monostate, std::int64_t, std::string>;

struct ListCell {
    std::string text;
    SortValue value;

    bool operator==(const ListCell&) const = default;
};

// A cell that sorts by its own text.
inline ListCell TextCell(std::string text)
{
    SortValue value(text);
    return {std::move(text), std::move(value)};
}

// A whole number, shown in decimal.
inline ListCell NumberCell(std::int64_t number)
{
    return {std::to_string(number), number};
}

// The record a row shows, by ids that outlive any reshuffle of the records'
// containers: a source, or one output of a source.
struct RowId {
    std::uint64_t source = 0;
    std::uint64_t output = 0; // 0 in a source's own row

    bool operator==(const RowId&) const = default;
};

} // namespace wavelory

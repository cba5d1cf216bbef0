#pragma once

#include "app/ListCells.h"

#include <array>
#include <string>

namespace wavelory::test {

// The texts a row shows, for comparing with a row written out.
template <std::size_t N> std::array<std::string, N> TextsOf(const std::array<ListCell, N>& cells)
{
    std::array<std::string, N> texts;
    for (std::size_t i = 0; i < N; ++i)
        texts[i] = cells[i].text;
    return texts;
}

} // namespace wavelory::test

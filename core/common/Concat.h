#pragma once

#include <string>
#include <string_view>

namespace wavelory {

// Joins texts into one string, sized once. Chains of operator+ that begin
// with a literal insert at the front, and GCC 12 at -O3 warns wrongly
// (-Wrestrict) about that insert; appending in order avoids it.
template <typename... Parts> std::string Concat(const Parts&... parts)
{
    const std::string_view views[] = {std::string_view(parts)...};
    std::size_t size = 0;
    for (const std::string_view view : views)
        size += view.size();
    std::string text;
    text.reserve(size);
    for (const std::string_view view : views)
        text.append(view);
    return text;
}

} // namespace wavelory

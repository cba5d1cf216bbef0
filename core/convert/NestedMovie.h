#pragma once

#include "core/swf/SwfReader.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace wavelory {

// "binary data 12": how warnings name the binary data of id `id`.
std::string BinaryDataName(std::uint16_t id);

// A movie held in binary data, open for its walk. It takes its share of the
// memory its source may hold (its copy, and what it may inflate to) from a
// count every level of the source shares, and gives it back when it goes.
class NestedMovie {
public:
    // Nothing when the movie lies deeper than kMaxNestingDepth, does not fit
    // in what is left, or cannot be read; `why` then says which.
    static std::optional<NestedMovie> Open(std::span<const std::uint8_t> data, std::size_t depth,
        std::uint64_t& memoryLeft, std::string& why);

    NestedMovie(NestedMovie&& other) noexcept;
    NestedMovie& operator=(NestedMovie&&) = delete;
    NestedMovie(const NestedMovie&) = delete;
    NestedMovie& operator=(const NestedMovie&) = delete;
    ~NestedMovie();

    SwfReader& reader() { return *reader_; }

private:
    NestedMovie(SwfReader reader, std::uint64_t& memoryLeft, std::uint64_t taken);

    std::optional<SwfReader> reader_;
    std::uint64_t* memoryLeft_;
    std::uint64_t taken_;
};

} // namespace wavelory

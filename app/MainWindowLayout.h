#pragma once

#include <array>

namespace wavelory {

// A rectangle in device-independent pixels.
struct LayoutRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool operator==(const LayoutRect&) const = default;
};

// What the main window's controls need of their fonts, in device-independent
// pixels: the least width and height that show the widest command button's
// text with its icon, and the link's text, whole.
struct MainWindowMeasures {
    int commandWidth = 0;
    int commandHeight = 0;
    int linkWidth = 0;
    int linkHeight = 0;
};

// Where the main window's controls go at a given size. The header and the
// side column keep their measures (wider or taller only when the fonts ask
// for it); the two lists take the rest, sharing its height.
struct MainWindowLayout {
    // The header band, the full width of the window.
    int headerHeight = 0;
    // The side column under the header, from the left edge.
    int sideWidth = 0;
    std::array<LayoutRect, 6> commands{};
    // The link at the foot of the side column.
    LayoutRect link;
    // Help, minimise and close, at the top right.
    std::array<LayoutRect, 3> captions{};
    LayoutRect sourceList;
    LayoutRect outputList;
};

struct LayoutSize {
    int width = 0;
    int height = 0;
    bool operator==(const LayoutSize&) const = default;
};

// The classic size, which is also the least one while the fonts fit it.
inline constexpr LayoutSize kClassicWindowSize{627, 525};

// The least size at which nothing overlaps or clips with these measures.
LayoutSize MinimumWindowSize(const MainWindowMeasures& measures);

// The layout at `size` (grown to the minimum where smaller). At the classic
// size with small enough fonts it is the classic layout, pixel for pixel.
MainWindowLayout LayOutMainWindow(LayoutSize size, const MainWindowMeasures& measures);

} // namespace wavelory

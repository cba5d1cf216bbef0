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
    // The player under the output list, and the notice bar over the lists
    // (0 while none shows).
    int playerHeight = 0;
    int noticeHeight = 0;
};

// Where the main window's controls go at a given size. The header and the
// side column keep their measures (wider or taller only when the fonts ask
// for it); the notice, the two lists and the player take the rest, the
// lists sharing its height as the splitter between them says.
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
    // The room of the side column's artwork: under the last button, above
    // the link. Shorter than the artwork in a short window, which scales it.
    LayoutRect artwork;
    // The notice bar over the lists; empty while none shows.
    LayoutRect notice;
    LayoutRect sourceList;
    // The gap between the lists, which drags.
    LayoutRect splitter;
    LayoutRect outputList;
    // Under the output list.
    LayoutRect player;
};

struct LayoutSize {
    int width = 0;
    int height = 0;
    bool operator==(const LayoutSize&) const = default;
};

// The classic size. The window may be made shorter: on a small screen at a
// large scale the lists shrink and scroll and the artwork scales.
inline constexpr LayoutSize kClassicWindowSize{627, 525};

// The share of the lists' height the source list takes until the splitter
// is dragged: most sources have a few outputs.
inline constexpr double kDefaultSourceShare = 0.6;

// The least size at which no control overlaps another or clips its text
// with these measures.
LayoutSize MinimumWindowSize(const MainWindowMeasures& measures);

// The layout at `size` (grown to the minimum where smaller), the source list
// taking `sourceShare` of the lists' height (kept within both lists' least
// heights).
MainWindowLayout LayOutMainWindow(
    LayoutSize size, const MainWindowMeasures& measures, double sourceShare = kDefaultSourceShare);

// The source list's share that puts the splitter's middle at `y`.
double SourceShareAt(const MainWindowLayout& layout, int y);

} // namespace wavelory

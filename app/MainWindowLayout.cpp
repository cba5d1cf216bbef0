#include "app/MainWindowLayout.h"

#include <algorithm>

namespace wavelory {

namespace {

// The classic measures, which the layout keeps until a font needs more.
constexpr int kHeaderHeight = 52;
constexpr int kCommandLeft = 15;
constexpr int kCommandTop = 59;
constexpr int kCommandWidth = 109;
constexpr int kCommandHeight = 27;
// From one command button's top to the next is 45.4 pixels at the classic
// height: 227 / 5.
constexpr int kPitchNumerator = 227;
constexpr int kPitchDenominator = 5;
// Room right of the buttons up to the column's edge, and from there to the
// lists.
constexpr int kSideRightMargin = 7;
constexpr int kListLeftGap = 7;
constexpr int kListRightMargin = 9;
constexpr int kListTop = kHeaderHeight + 5;
constexpr int kListBottomMargin = 8;
constexpr int kListGap = 8;
// The lists may get no narrower than they were in the classic window.
constexpr int kListMinimumWidth = 480;
constexpr int kListMinimumHeight = 100;
constexpr int kLinkLeft = 14;
constexpr int kLinkRightMargin = 1;
constexpr int kLinkWidth = 113;
constexpr int kLinkHeight = 20;
constexpr int kLinkBottomMargin = 8;
// The artwork between the last button and the link needs this much above
// the link, and some air above that.
constexpr int kSideArtworkHeight = 153;
constexpr int kSideArtworkGap = 12;
constexpr int kCaptionSize = 21;
constexpr int kCaptionTop = 5;
constexpr int kCaptionPitch = 24;
constexpr int kCaptionRightMargin = 13;

struct SideColumn {
    int width;
    int commandWidth;
    int commandHeight;
    int linkWidth;
    int linkHeight;
};

SideColumn SideColumnFor(const MainWindowMeasures& measures)
{
    SideColumn side{};
    side.commandWidth = std::max(kCommandWidth, measures.commandWidth);
    side.commandHeight = std::max(kCommandHeight, measures.commandHeight);
    side.linkWidth = std::max(kLinkWidth, measures.linkWidth);
    side.linkHeight = std::max(kLinkHeight, measures.linkHeight);
    side.width = std::max(kCommandLeft + side.commandWidth + kSideRightMargin,
        kLinkLeft + side.linkWidth + kLinkRightMargin);
    return side;
}

// The top of the `index`th command button: the classic steps, stretched
// with the buttons' height.
int CommandTop(int index, int commandHeight)
{
    const int twice = 2 * index * kPitchNumerator * commandHeight;
    const int denominator = 2 * kPitchDenominator * kCommandHeight;
    return kCommandTop + (twice + denominator / 2) / denominator;
}

} // namespace

LayoutSize MinimumWindowSize(const MainWindowMeasures& measures)
{
    const SideColumn side = SideColumnFor(measures);
    constexpr int lastCommand =
        static_cast<int>(std::tuple_size_v<decltype(MainWindowLayout::commands)>) - 1;
    const int commandsBottom = CommandTop(lastCommand, side.commandHeight) + side.commandHeight;
    const int width = side.width + kListLeftGap + kListMinimumWidth + kListRightMargin;
    const int height = std::max(
        commandsBottom + kSideArtworkGap + kSideArtworkHeight + side.linkHeight + kLinkBottomMargin,
        kListTop + 2 * kListMinimumHeight + kListGap + kListBottomMargin);
    return {std::max(kClassicWindowSize.width, width), std::max(kClassicWindowSize.height, height)};
}

MainWindowLayout LayOutMainWindow(LayoutSize size, const MainWindowMeasures& measures)
{
    const LayoutSize least = MinimumWindowSize(measures);
    const int width = std::max(size.width, least.width);
    const int height = std::max(size.height, least.height);
    const SideColumn side = SideColumnFor(measures);

    MainWindowLayout layout;
    layout.headerHeight = kHeaderHeight;
    layout.sideWidth = side.width;
    for (std::size_t i = 0; i < layout.commands.size(); ++i) {
        layout.commands[i] = {kCommandLeft, CommandTop(static_cast<int>(i), side.commandHeight),
            side.commandWidth, side.commandHeight};
    }
    layout.link = {
        kLinkLeft, height - kLinkBottomMargin - side.linkHeight, side.linkWidth, side.linkHeight};

    const int captionsLeft = width - kCaptionRightMargin -
        static_cast<int>(layout.captions.size() - 1) * kCaptionPitch - kCaptionSize;
    for (std::size_t i = 0; i < layout.captions.size(); ++i) {
        layout.captions[i] = {captionsLeft + static_cast<int>(i) * kCaptionPitch, kCaptionTop,
            kCaptionSize, kCaptionSize};
    }

    const int listLeft = side.width + kListLeftGap;
    const int listWidth = width - kListRightMargin - listLeft;
    const int listsHeight = height - kListTop - kListBottomMargin - kListGap;
    const int sourceHeight = listsHeight / 2;
    layout.sourceList = {listLeft, kListTop, listWidth, sourceHeight};
    layout.outputList = {
        listLeft, kListTop + sourceHeight + kListGap, listWidth, listsHeight - sourceHeight};
    return layout;
}

} // namespace wavelory

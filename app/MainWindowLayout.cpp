#include "app/MainWindowLayout.h"

#include <algorithm>
#include <cmath>
#include <tuple>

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
// The lists may get no narrower than they were in the classic window; the
// least heights show the titles and a few rows.
constexpr int kListMinimumWidth = 480;
constexpr int kSourceListMinimumHeight = 80;
constexpr int kOutputListMinimumHeight = 64;
constexpr int kNoticeGap = 6;
constexpr int kPlayerGap = 4;
constexpr int kLinkLeft = 14;
constexpr int kLinkRightMargin = 1;
constexpr int kLinkWidth = 113;
constexpr int kLinkHeight = 20;
constexpr int kLinkBottomMargin = 8;
// The artwork between the last button and the link ends this far above the
// link, with some air between it and the last button.
constexpr int kSideArtworkBelow = 7;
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

int CommandsBottom(const SideColumn& side)
{
    constexpr int lastCommand =
        static_cast<int>(std::tuple_size_v<decltype(MainWindowLayout::commands)>) - 1;
    return CommandTop(lastCommand, side.commandHeight) + side.commandHeight;
}

// The height the notice takes from the lists, with its gap.
int NoticeRoom(const MainWindowMeasures& measures)
{
    return measures.noticeHeight > 0 ? measures.noticeHeight + kNoticeGap : 0;
}

int PlayerRoom(const MainWindowMeasures& measures)
{
    return measures.playerHeight > 0 ? measures.playerHeight + kPlayerGap : 0;
}

} // namespace

LayoutSize MinimumWindowSize(const MainWindowMeasures& measures)
{
    const SideColumn side = SideColumnFor(measures);
    const int width = side.width + kListLeftGap + kListMinimumWidth + kListRightMargin;
    // The artwork scales into whatever the buttons leave it.
    const int sideHeight = CommandsBottom(side) + kSideArtworkGap + kSideArtworkBelow +
        side.linkHeight + kLinkBottomMargin;
    const int listsHeight = kListTop + NoticeRoom(measures) + kSourceListMinimumHeight + kListGap +
        kOutputListMinimumHeight + PlayerRoom(measures) + kListBottomMargin;
    return {std::max(kClassicWindowSize.width, width), std::max(sideHeight, listsHeight)};
}

MainWindowLayout LayOutMainWindow(
    LayoutSize size, const MainWindowMeasures& measures, double sourceShare)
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
    const int artworkTop = CommandsBottom(side) + kSideArtworkGap;
    layout.artwork = {0, artworkTop, side.width, layout.link.y - kSideArtworkBelow - artworkTop};

    const int captionsLeft = width - kCaptionRightMargin -
        static_cast<int>(layout.captions.size() - 1) * kCaptionPitch - kCaptionSize;
    for (std::size_t i = 0; i < layout.captions.size(); ++i) {
        layout.captions[i] = {captionsLeft + static_cast<int>(i) * kCaptionPitch, kCaptionTop,
            kCaptionSize, kCaptionSize};
    }

    const int listLeft = side.width + kListLeftGap;
    const int listWidth = width - kListRightMargin - listLeft;
    int top = kListTop;
    if (measures.noticeHeight > 0) {
        layout.notice = {listLeft, top, listWidth, measures.noticeHeight};
        top += NoticeRoom(measures);
    }
    int bottom = height - kListBottomMargin;
    if (measures.playerHeight > 0) {
        layout.player = {
            listLeft, bottom - measures.playerHeight, listWidth, measures.playerHeight};
        bottom -= PlayerRoom(measures);
    }
    const int listsHeight = bottom - top - kListGap;
    const double share = std::clamp(sourceShare, 0.0, 1.0);
    const int most = std::max(kSourceListMinimumHeight, listsHeight - kOutputListMinimumHeight);
    const int sourceHeight = std::clamp(
        static_cast<int>(std::lround(listsHeight * share)), kSourceListMinimumHeight, most);
    layout.sourceList = {listLeft, top, listWidth, sourceHeight};
    layout.splitter = {listLeft, top + sourceHeight, listWidth, kListGap};
    layout.outputList = {
        listLeft, top + sourceHeight + kListGap, listWidth, listsHeight - sourceHeight};
    return layout;
}

double SourceShareAt(const MainWindowLayout& layout, int y)
{
    const int listsHeight = layout.outputList.bottom() - layout.sourceList.y - kListGap;
    if (listsHeight <= 0)
        return kDefaultSourceShare;
    const double share = static_cast<double>(y - kListGap / 2 - layout.sourceList.y) / listsHeight;
    return std::clamp(share, 0.0, 1.0);
}

} // namespace wavelory

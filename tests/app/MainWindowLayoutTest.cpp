#include "app/MainWindowLayout.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

// Fonts small enough for the classic window.
constexpr MainWindowMeasures kSmallFonts{100, 22, 104, 19};

TEST(MainWindowLayoutTest, TheClassicSizeWithEvenListsGivesTheClassicLayout)
{
    const MainWindowLayout layout = LayOutMainWindow(kClassicWindowSize, kSmallFonts, 0.5);

    EXPECT_EQ(layout.sideWidth, 131);
    const int tops[] = {59, 104, 150, 195, 241, 286};
    for (std::size_t i = 0; i < layout.commands.size(); ++i)
        EXPECT_EQ(layout.commands[i], (LayoutRect{15, tops[i], 109, 27})) << i;
    EXPECT_EQ(layout.link, (LayoutRect{14, 497, 113, 20}));
    // The artwork's classic place: 157 pixels above the link, 150 high.
    EXPECT_EQ(layout.artwork.bottom() - 150, layout.link.y - 157);
    EXPECT_EQ(layout.captions[0], (LayoutRect{545, 5, 21, 21}));
    EXPECT_EQ(layout.captions[1], (LayoutRect{569, 5, 21, 21}));
    EXPECT_EQ(layout.captions[2], (LayoutRect{593, 5, 21, 21}));
    EXPECT_EQ(layout.sourceList, (LayoutRect{138, 57, 480, 226}));
    EXPECT_EQ(layout.splitter, (LayoutRect{138, 283, 480, 8}));
    EXPECT_EQ(layout.outputList, (LayoutRect{138, 291, 480, 226}));
    EXPECT_EQ(layout.notice, LayoutRect{});
    EXPECT_EQ(layout.player, LayoutRect{});
}

// At any size, with fonts up to twice the usual, with or without the
// notice and the player: every control gets the room its text needs, the
// side column holds its controls, the artwork's room lies between them and
// the link, and the notice, the lists and the player take the rest of the
// window, the lists sharing it as asked while each keeps its least height.
TEST(MainWindowLayoutTest, ControlsFitTheirTextsAndTheListsTakeTheRest)
{
    const MainWindowMeasures fonts[] = {
        kSmallFonts,
        {128, 29, 130, 24, 34, 0},
        {152, 33, 156, 28, 40, 36},
        {205, 42, 208, 36, 52, 48},
    };
    const LayoutSize sizes[] = {{300, 200}, kClassicWindowSize, {1280, 1024}, {700, 1400}};
    for (const MainWindowMeasures& measures : fonts) {
        for (const LayoutSize& asked : sizes) {
            for (const double share : {0.0, 0.3, kDefaultSourceShare, 1.0}) {
                SCOPED_TRACE(testing::Message()
                    << "command width " << measures.commandWidth << ", size " << asked.width << "x"
                    << asked.height << ", share " << share);
                const LayoutSize least = MinimumWindowSize(measures);
                const MainWindowLayout layout = LayOutMainWindow(asked, measures, share);
                const int width = std::max(asked.width, least.width);
                const int height = std::max(asked.height, least.height);

                int below = layout.headerHeight;
                for (const LayoutRect& command : layout.commands) {
                    EXPECT_GE(command.width, measures.commandWidth);
                    EXPECT_GE(command.height, measures.commandHeight);
                    EXPECT_GT(command.y, below);
                    EXPECT_LT(command.right(), layout.sideWidth);
                    below = command.bottom();
                }
                EXPECT_GE(layout.link.width, measures.linkWidth);
                EXPECT_GE(layout.link.height, measures.linkHeight);
                EXPECT_LT(layout.link.right(), layout.sideWidth);
                EXPECT_EQ(layout.link.bottom(), height - 8);
                EXPECT_GT(layout.artwork.y, below);
                EXPECT_GE(layout.artwork.height, 0);
                EXPECT_LT(layout.artwork.bottom(), layout.link.y);

                EXPECT_EQ(layout.captions.back().right(), width - 13);
                for (const LayoutRect& caption : layout.captions)
                    EXPECT_LE(caption.bottom(), layout.headerHeight);
                EXPECT_GT(layout.captions.front().x, 540); // right of the header's artwork

                for (const LayoutRect& part :
                    {layout.sourceList, layout.outputList, layout.splitter}) {
                    EXPECT_EQ(part.x, layout.sideWidth + 7);
                    EXPECT_EQ(part.right(), width - 9);
                    EXPECT_GE(part.width, 480);
                }
                int top = layout.headerHeight + 5;
                if (measures.noticeHeight > 0) {
                    EXPECT_EQ(layout.notice.y, top);
                    EXPECT_EQ(layout.notice.height, measures.noticeHeight);
                    top = layout.notice.bottom() + 6;
                }
                EXPECT_EQ(layout.sourceList.y, top);
                EXPECT_EQ(layout.splitter.y, layout.sourceList.bottom());
                EXPECT_EQ(layout.outputList.y, layout.splitter.bottom());
                EXPECT_GE(layout.sourceList.height, 80);
                EXPECT_GE(layout.outputList.height, 64);
                const int bottom = measures.playerHeight > 0 ? layout.player.y - 4 : height - 8;
                EXPECT_EQ(layout.outputList.bottom(), bottom);
                if (measures.playerHeight > 0) {
                    EXPECT_EQ(layout.player.height, measures.playerHeight);
                    EXPECT_EQ(layout.player.bottom(), height - 8);
                }
                const int lists = layout.sourceList.height + layout.outputList.height;
                if (share == 0.0) {
                    EXPECT_EQ(layout.sourceList.height, 80);
                } else if (share == 1.0) {
                    EXPECT_EQ(layout.outputList.height, 64);
                } else if (lists * share >= 80 && lists * (1 - share) >= 64) {
                    EXPECT_NEAR(layout.sourceList.height, lists * share, 1);
                }
            }
        }
    }
}

// A laptop's 1366x768 screen at 1.5 times scale leaves about 480 logical
// pixels of height: the least window fits it, even with the notice showing.
TEST(MainWindowLayoutTest, TheLeastWindowFitsASmallScreenAtLargeScale)
{
    const LayoutSize least = MinimumWindowSize({128, 29, 130, 24, 34, 36});
    EXPECT_LE(least.height, 480);
    EXPECT_LE(least.width, 1366 * 2 / 3);
}

// Dragging the splitter to a place gives the share that lays it out there.
TEST(MainWindowLayoutTest, TheSplitterGoesWhereItIsDragged)
{
    const MainWindowMeasures measures{128, 29, 130, 24, 34, 0};
    const MainWindowLayout first = LayOutMainWindow({900, 700}, measures);
    for (const int y : {200, 300, 450}) {
        const double share = SourceShareAt(first, y);
        const MainWindowLayout dragged = LayOutMainWindow({900, 700}, measures, share);
        EXPECT_NEAR(dragged.splitter.y + dragged.splitter.height / 2, y, 1) << y;
    }
    // Past either list's least height it stops there.
    const MainWindowLayout up = LayOutMainWindow({900, 700}, measures, SourceShareAt(first, 0));
    EXPECT_EQ(up.sourceList.height, 80);
}

} // namespace
} // namespace wavelory

#include "app/MainWindowLayout.h"

#include <gtest/gtest.h>

namespace wavelory {
namespace {

// Fonts small enough for the classic window.
constexpr MainWindowMeasures kSmallFonts{100, 22, 104, 19};

TEST(MainWindowLayoutTest, TheClassicSizeGivesTheClassicLayout)
{
    const MainWindowLayout layout = LayOutMainWindow(kClassicWindowSize, kSmallFonts);

    EXPECT_EQ(MinimumWindowSize(kSmallFonts), kClassicWindowSize);
    EXPECT_EQ(layout.sideWidth, 131);
    const int tops[] = {59, 104, 150, 195, 241, 286};
    for (std::size_t i = 0; i < layout.commands.size(); ++i)
        EXPECT_EQ(layout.commands[i], (LayoutRect{15, tops[i], 109, 27})) << i;
    EXPECT_EQ(layout.link, (LayoutRect{14, 497, 113, 20}));
    EXPECT_EQ(layout.captions[0], (LayoutRect{545, 5, 21, 21}));
    EXPECT_EQ(layout.captions[1], (LayoutRect{569, 5, 21, 21}));
    EXPECT_EQ(layout.captions[2], (LayoutRect{593, 5, 21, 21}));
    EXPECT_EQ(layout.sourceList, (LayoutRect{138, 57, 480, 226}));
    EXPECT_EQ(layout.outputList, (LayoutRect{138, 291, 480, 226}));
}

// At any size and with fonts up to twice the usual, every control gets the
// room its text needs, the side column holds its controls and artwork, and
// the lists take the rest of the window between them.
TEST(MainWindowLayoutTest, ControlsFitTheirTextsAndTheListsTakeTheRest)
{
    const MainWindowMeasures fonts[] = {
        kSmallFonts,
        {128, 29, 130, 24},
        {152, 33, 156, 28},
        {205, 42, 208, 36},
    };
    const LayoutSize sizes[] = {{300, 200}, kClassicWindowSize, {1280, 1024}, {700, 1400}};
    for (const MainWindowMeasures& measures : fonts) {
        for (const LayoutSize& asked : sizes) {
            SCOPED_TRACE(testing::Message() << "command width " << measures.commandWidth
                                            << ", size " << asked.width << "x" << asked.height);
            const LayoutSize least = MinimumWindowSize(measures);
            const MainWindowLayout layout = LayOutMainWindow(asked, measures);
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
            // The column's artwork (153 pixels above the link) clears the
            // last button.
            EXPECT_GE(layout.link.y - 153, below);

            EXPECT_EQ(layout.captions.back().right(), width - 13);
            for (const LayoutRect& caption : layout.captions)
                EXPECT_LE(caption.bottom(), layout.headerHeight);
            EXPECT_GT(layout.captions.front().x, 540); // right of the header's artwork

            for (const LayoutRect& list : {layout.sourceList, layout.outputList}) {
                EXPECT_EQ(list.x, layout.sideWidth + 7);
                EXPECT_EQ(list.right(), width - 9);
                EXPECT_GE(list.width, 480);
            }
            EXPECT_EQ(layout.sourceList.y, layout.headerHeight + 5);
            EXPECT_EQ(layout.outputList.y, layout.sourceList.bottom() + 8);
            EXPECT_EQ(layout.outputList.bottom(), height - 8);
            EXPECT_LE(std::abs(layout.sourceList.height - layout.outputList.height), 1);
        }
    }
}

} // namespace
} // namespace wavelory

/*
 * Checks the pure functions that turn raw stick bytes and held direction-pad buttons into what a
 * preview draws. The first test follows a position through swap, inversion and scaling to a dot on
 * one of two rings. The second covers the step before that, button names to a position, and the
 * arrows lit for a position.
 */
#include "gamepad/SlotFieldWriter.h"
#include "gamepad/StickPreview.h"

#include <gtest/gtest.h>

namespace {

using namespace StickPreview;
namespace B = SpecialFeatureBits;

TEST(StickPreview, DotsFollowTheSticksAfterInversionAndSwap)
{
    struct Case {
        const char *what;
        Source source;
        int x, y;
        quint32 features;
        bool right;
        double distance, px, py;
    };
    // 127 is the centre and 127 steps make 72 units, with y turned so that up is positive. Raw 255
    // is 128 steps away, so distance is 128 * 72 / 127 = 72.57 while px stops at 72. In a corner
    // distance is 101.82, but the dot is pulled back to 50.91 on each axis.
    const Case cases[] = {
        {"centre", Source::leftStick, 127, 127, 0, false, 0, 0, 0},
        {"full right", Source::leftStick, 255, 127, 0, false, 72.57, 72, 0},
        {"up is positive", Source::leftStick, 127, 0, 0, false, 72, 0, 72},
        {"corner with left X inverted", Source::leftStick, 0, 0, B::invertLeftX, false, 101.82, 50.91, 50.91},
        {"right stick, its own inversion", Source::rightStick, 0, 127, B::invertRightX, true, 72, 72, 0},
        {"right stick ignores the left's inversion", Source::rightStick, 0, 127, B::invertLeftX, true, 72, -72, 0},
        {"swapped: left stick on the right ring with the right's rules", Source::leftStick, 127, 255,
         B::swapSticks | B::invertRightY, true, 72.57, 0, 72},
        {"swapped: right stick on the left ring", Source::rightStick, 0, 127, B::swapSticks | B::invertLeftX, false,
         72, 72, 0},
        {"direction pad follows the left stick", Source::directionPad, 0, 0, 0, false, 101.82, -50.91, 50.91},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const Dot d = dot(c.source, c.x, c.y, c.features);
        EXPECT_EQ(d.onRightRing, c.right);
        EXPECT_NEAR(d.distance, c.distance, 0.01);
        EXPECT_NEAR(d.px, c.px, 0.01);
        EXPECT_NEAR(d.py, c.py, 0.01);
    }
}

TEST(StickPreview, DirectionPadPositionsAndArrows)
{
    struct Case {
        QSet<QString> held;
        std::pair<int, int> at;
    };
    // Single buttons reach 0 or 255, while a combined name such as "RightDown" gives 254 at the
    // high end. A combined name also wins over a single one held with it.
    const Case cases[] = {
        {{}, {127, 127}},
        {{"Right"}, {255, 127}},
        {{"Up", "Left"}, {0, 0}},
        {{"Down"}, {127, 255}},
        {{"LeftUp"}, {0, 0}},
        {{"UpRight"}, {254, 0}},
        {{"DownLeft", "Up"}, {0, 254}},
        {{"RightDown"}, {254, 254}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(directionPadPosition(c.held), c.at) << c.held.values().join(' ').toStdString();
    EXPECT_TRUE(isDirectionPadButton("RightDown"));
    EXPECT_FALSE(isDirectionPadButton("A"));

    EXPECT_EQ(arrows(100, 150), (Arrows{false, true, true, false}));
    // Eight steps either side of 127 light nothing; the next case, nine steps away on both axes,
    // does.
    EXPECT_EQ(arrows(119, 135), Arrows{});
    EXPECT_EQ(arrows(136, 118), (Arrows{true, false, false, true}));
    EXPECT_EQ(arrows(127, 127), Arrows{});
}

} // namespace

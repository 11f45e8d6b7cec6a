/*
 * Clicks, hovers, keys and rectangles are sent to a ring-shaped selector, and the lists it reports
 * are compared. A helper builds the ring at a known size, records each report and turns an angle
 * into a widget point. The 12 segments span 30 degrees each: segment 0 is centred at the bottom
 * and the numbers grow clockwise, so segment i is centred at -90 - 30 * i degrees. A report
 * carries the whole selection in ascending order, not just what changed. An unsegmented ring
 * reports 100 instead.
 */
#include "kit/CircleRingView.h"
#include "support/TestSupport.h"

#include <QTest>
#include <gtest/gtest.h>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

using Reports = QList<QList<int>>;

// A 12-segment ring of radii 37 and 50 in a 120 x 120 widget (centre 60, 60).
struct Ring {
    std::unique_ptr<CircleRingView> view = std::make_unique<CircleRingView>();
    Reports reports;

    explicit Ring(bool segmented = true)
    {
        view->resize(120, 120);
        view->setRadii(37, 50);
        view->setSegmented(segmented);
        // The closure keeps the address of this Ring, so the object must stay where it was built;
        // after a move, reports would still go to the old one.
        view->onSegmentSelected = [this](const QList<int> &s) { reports << s; };
        view->show();
    }
    // The point at `degrees` (mathematical, y up) and `radius` from the centre.
    static QPoint at(double degrees, double radius = 43)
    {
        // Widget y grows downwards, so the sine is subtracted. For -90 degrees and radius 43 this
        // gives (60, 103), the bottom of the band. The default of 43 lies between the radii 37 and
        // 50, and points are rounded to whole pixels.
        const double r = degrees * std::numbers::pi / 180.0;
        return QPoint(int(std::lround(60 + radius * std::cos(r))), int(std::lround(60 - radius * std::sin(r))));
    }
    void click(QPoint p, bool ctrl = false)
    {
        QTest::mouseClick(view.get(), Qt::LeftButton, ctrl ? Qt::ControlModifier : Qt::NoModifier, p);
    }
};

} // namespace

class CircleRingViewTest : public VirtualTimeTest {};

TEST_F(CircleRingViewTest, ClickSelectsTheSegmentUnderThePointer)
{
    // Segment 0 reaches 15 degrees to each side of the bottom. A click 14 degrees past it still
    // belongs to 0, although nothing is drawn there, and one at 16 degrees belongs to 1.
    const struct {
        const char *where;
        QPoint point;
        int segment;
    } cases[] = {
        {"bottom", {60, 60 + 43}, 0},
        {"left", {60 - 43, 60}, 3},
        {"top", {60, 60 - 43}, 6},
        {"right", {60 + 43, 60}, 9},
        // In the drawn gap between 0 and 1, just clockwise of 0's edge.
        {"gap after 0", Ring::at(-90 - 14), 0},
        {"just past the boundary", Ring::at(-90 - 16), 1},
        {"segment 4", Ring::at(-90 - 120), 4},
    };
    for (const auto &c : cases) {
        Ring ring;
        ring.click(c.point);
        EXPECT_EQ(ring.reports, Reports{{c.segment}}) << c.where;
    }
}

TEST_F(CircleRingViewTest, CtrlClickTogglesAndAPlainClickStartsAfresh)
{
    Ring ring;
    ring.click(Ring::at(-90 - 120));       // 4
    ring.click(Ring::at(-90 - 210), true); // 7
    ring.click(Ring::at(-90 - 120), true); // 4 again
    // The third click takes 4 out again and leaves 7, so Ctrl toggles one segment and keeps the
    // others.
    EXPECT_EQ(ring.reports, (Reports{{4}, {4, 7}, {7}}));

    ring.click(Ring::at(-90 - 60)); // 2, plain
    EXPECT_EQ(ring.reports.last(), QList<int>{2});
    ring.click(Ring::at(-90 - 60)); // again: stays the one selected
    EXPECT_EQ(ring.reports.last(), QList<int>{2});
    // A plain click beside the band lets go; a Ctrl-click there keeps it.
    ring.reports.clear();
    ring.click(Ring::at(-90 - 60, 10), true);
    EXPECT_TRUE(ring.reports.isEmpty());
    ring.click(Ring::at(-90 - 60, 10));
    // One report that holds an empty list: clearing the selection is reported too, unlike the
    // Ctrl-click before it.
    EXPECT_EQ(ring.reports, Reports{{}});
    EXPECT_TRUE(ring.view->selectedSegments().isEmpty());
}

TEST_F(CircleRingViewTest, ContinuousRingReportsTheWholeRingForAnyClick)
{
    Ring ring(false);
    ring.click({60, 60 + 43});
    ring.click({2, 2}); // outside the band
    ring.click({60, 60}, true);
    // On the band, in the corner and in the hole with Ctrl held, each click gives the same report,
    // and a repeated click does not toggle it off.
    EXPECT_EQ(ring.reports, (Reports{{100}, {100}, {100}}));
    // Rectangles do not reach a continuous ring.
    ring.view->selectSegments(QRectF(0, 0, 120, 120), false);
    EXPECT_EQ(ring.reports.size(), 3);
}

TEST_F(CircleRingViewTest, RectangleSelectsEverySegmentItTouches)
{
    Ring ring;
    // Inside the hole: touches nothing, changes nothing.
    ring.view->selectSegments(QRectF(50, 50, 20, 20), false);
    EXPECT_TRUE(ring.reports.isEmpty());

    // Around the left of the ring below the middle line: segments 2 and 3.
    const QPointF a = Ring::at(-90 - 60, 44), b = Ring::at(-90 - 90, 44);
    // The corners come out as (22, 82) and (16, 60), so the rectangle starts with negative width
    // and height and has to be normalized. Growing it by 1 makes it reach clearly into both
    // segments.
    ring.view->selectSegments(QRectF(a, b).normalized().adjusted(-1, -1, 1, 1), false);
    EXPECT_EQ(ring.reports.last(), (QList<int>{2, 3}));

    // Only the corner of segment 0's sector at the outer radius.
    const QPointF edge = Ring::at(-105, 50);
    // The square is centred near the end of the edge at -105 degrees that segments 0 and 1 share.
    // A click belongs to one segment, but a rectangle takes both that it touches.
    ring.view->selectSegments(QRectF(edge - QPointF(0.5, 0.5), QSizeF(1, 1)), false);
    EXPECT_EQ(ring.reports.last(), (QList<int>{0, 1})); // the shared boundary point

    // Additive adds to the selection.
    ring.view->selectSegments(QRectF(Ring::at(90) - QPointF(2, 2), QSizeF(4, 4)), true);
    EXPECT_EQ(ring.reports.last(), (QList<int>{0, 1, 6}));
}

TEST_F(CircleRingViewTest, DisabledRingIgnoresPointerAndKeysButNotHostRectangles)
{
    Ring ring;
    ring.view->isInteractionDisabled = true;
    ring.click({60, 60 + 43});
    QTest::mouseMove(ring.view.get(), {60, 60 - 43});
    EXPECT_FALSE(ring.view->hoveredSegment());
    QTest::keyClick(ring.view.get(), Qt::Key_Space);
    EXPECT_TRUE(ring.reports.isEmpty());
    // The flag stops the user's input only; a selection made by calling the view directly still
    // works and is reported.
    ring.view->selectSegments(QRectF(Ring::at(-90) - QPointF(2, 2), QSizeF(4, 4)), false);
    EXPECT_EQ(ring.reports, Reports{{0}});
}

TEST_F(CircleRingViewTest, HoverFollowsThePointerOnTheBand)
{
    Ring ring;
    QTest::mouseMove(ring.view.get(), {60 + 43, 60});
    EXPECT_EQ(ring.view->hoveredSegment(), 9);
    // The centre is in the hole, so the hover is cleared and does not stay on the last segment.
    QTest::mouseMove(ring.view.get(), {60, 60});
    EXPECT_FALSE(ring.view->hoveredSegment());
}

TEST_F(CircleRingViewTest, KeyboardMovesAFocusMarkAndSpaceToggles)
{
    Ring ring;
    ring.view->setFocus();
    QTest::keyClick(ring.view.get(), Qt::Key_Right);
    QTest::keyClick(ring.view.get(), Qt::Key_Right);
    QTest::keyClick(ring.view.get(), Qt::Key_Space);
    QTest::keyClick(ring.view.get(), Qt::Key_Left);
    QTest::keyClick(ring.view.get(), Qt::Key_Left);
    QTest::keyClick(ring.view.get(), Qt::Key_Left); // wraps to 11
    QTest::keyClick(ring.view.get(), Qt::Key_Space);
    QTest::keyClick(ring.view.get(), Qt::Key_Right);
    QTest::keyClick(ring.view.get(), Qt::Key_Right);
    QTest::keyClick(ring.view.get(), Qt::Key_Right);
    QTest::keyClick(ring.view.get(), Qt::Key_Space); // 2 again: off
    // The mark starts at 0. Two steps right reach 2, three left go 1, 0, 11, and three right go 0,
    // 1, 2. Moving reports nothing; each of the three Space presses gives one report.
    EXPECT_EQ(ring.reports, (Reports{{2}, {2, 11}, {11}}));

    Ring whole(false);
    whole.view->setFocus();
    QTest::keyClick(whole.view.get(), Qt::Key_Space);
    EXPECT_EQ(whole.reports, Reports{{100}});
}

TEST_F(CircleRingViewTest, SegmentColourOutsideTheListIsIgnored)
{
    Ring ring;
    const QList<QColor> before = ring.view->segmentColors();
    // 12 and -1 lie just outside the valid range of 0 to 11, and 11 is the last index that is
    // accepted.
    ring.view->setSegmentColor(Qt::red, 12);
    ring.view->setSegmentColor(Qt::red, -1);
    EXPECT_EQ(ring.view->segmentColors(), before);
    ring.view->setSegmentColor(Qt::red, 11);
    EXPECT_EQ(ring.view->segmentColors().at(11), QColor(Qt::red));
}

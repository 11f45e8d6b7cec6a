/*
 * Checks when switches and the rows around them report a change, and where the knob comes to rest.
 * A click or key flips the switch at once, but the report travels through the event loop, so tests
 * drain the queue before they look at what a handler collected. The row types differ in which
 * assignments from code they report and from when on they report at all. Knob rectangles follow
 * from the size of the switch.
 */
#include "kit/SwitchRows.h"
#include "kit/SwitchView.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

void clickCentre(QWidget *w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

void drainQueued()
{
    // Delivers queued reports. A check that nothing was reported has to come after this call too,
    // or it would pass simply because the report is still waiting.
    QCoreApplication::processEvents();
}

// A row shown in its own window at a usual size.
template<typename Row> std::unique_ptr<Row> shownRow(const QString &title = QStringLiteral("Invert"))
{
    auto row = std::make_unique<Row>(title);
    row->resize(300, 65);
    row->show();
    return row;
}

} // namespace

class SwitchTest : public VirtualTimeTest {};

TEST_F(SwitchTest, ClickReportsAfterItsHandlingWithTheNewState)
{
    auto row = shownRow<CustomLundenSwitchView>();
    std::vector<bool> reports;
    row->btnHandler = [&](bool on) { reports.push_back(on); };

    clickCentre(row->rightSwitch);
    EXPECT_TRUE(row->rightSwitch->isOn());
    EXPECT_TRUE(reports.empty()) << "the report is queued, not sent inside the click";
    drainQueued();
    EXPECT_EQ(reports, std::vector<bool>{true});
    // The target is where the knob ends up, whatever the animation shows now. The knob is a square
    // of the switch's height, 20, so in a width of 45 it rests at x = 25 when on.
    EXPECT_EQ(row->rightSwitch->knobTargetRect(), QRectF(45 - 20, 0, 20, 20));

    clickCentre(row->rightSwitch);
    drainQueued();
    EXPECT_EQ(reports, (std::vector<bool>{true, false}));
    EXPECT_EQ(row->rightSwitch->knobTargetRect(), QRectF(0, 0, 20, 20));
}

TEST_F(SwitchTest, SpaceAndEnterFlipItLikeAClick)
{
    SwitchView view;
    view.resize(28, 14);
    view.show();
    // The policy is a set of flags, so the tab bit is masked out before comparing.
    EXPECT_EQ(view.focusPolicy() & Qt::TabFocus, Qt::TabFocus);
    int reports = 0;
    QObject::connect(&view, &SwitchView::actionTriggered, [&] { ++reports; });
    // Three flips from off leave the switch on. The last check relies on that to show that the
    // disabled switch did not move.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
        const bool before = view.isOn();
        QTest::keyClick(&view, key);
        drainQueued();
        EXPECT_NE(view.isOn(), before) << key;
    }
    EXPECT_EQ(reports, 3);
    QTest::keyClick(&view, Qt::Key_A); // other keys do nothing
    view.setEnabled(false);
    QTest::keyClick(&view, Qt::Key_Space);
    drainQueued();
    EXPECT_EQ(reports, 3);
    EXPECT_TRUE(view.isOn());
}

TEST_F(SwitchTest, CodeAssignmentsAndDisabledClicksReportNothing)
{
    auto row = shownRow<Custom2SwitchView>();
    int reports = 0;
    row->btnHandler = [&](bool) { ++reports; };

    row->rightSwitch->setOn(true);
    row->rightSwitch->setOn(true); // same value again
    row->rightSwitch->setOn(false);
    drainQueued();
    EXPECT_EQ(reports, 0);

    row->rightSwitch->setEnabled(false);
    clickCentre(row->rightSwitch);
    drainQueued();
    // The last assignment above was false, so an ignored click leaves it off.
    EXPECT_FALSE(row->rightSwitch->isOn());
    EXPECT_EQ(reports, 0);

    // Without a handler a click still toggles.
    row->rightSwitch->setEnabled(true);
    // Clearing the handler must not break the click: the state changes although nobody is told.
    row->btnHandler = nullptr;
    clickCentre(row->rightSwitch);
    drainQueued();
    EXPECT_TRUE(row->rightSwitch->isOn());
}

TEST_F(SwitchTest, CustomSwitchViewReportsItsFirstAssignmentOnly)
{
    auto row = shownRow<CustomSwitchView>();
    std::vector<bool> reports;
    row->btnHandler = [&](bool on) { reports.push_back(on); };
    // Unlike the row of the previous test, this one passes on a value set from code, but just the
    // first time; the second assignment below adds nothing.
    row->rightSwitch->setOn(true);
    drainQueued();
    EXPECT_EQ(reports, std::vector<bool>{true});
    row->rightSwitch->setOn(false);
    drainQueued();
    EXPECT_EQ(reports, std::vector<bool>{true});
}

TEST_F(SwitchTest, SelectRowReportsSideAndBothStates)
{
    auto row = shownRow<CustomSelectView>();
    struct Report { bool isLeft, left, right; };
    std::vector<Report> reports;
    row->btnHandler = [&](bool isLeft, bool l, bool r) { reports.push_back({isLeft, l, r}); };
    row->rightSwitch->setOn(true); // from code: silent

    clickCentre(row->leftSwitch);
    drainQueued();
    clickCentre(row->rightSwitch);
    drainQueued();
    // Each report names the side clicked and carries both states. The right side, set from code,
    // is already on in the first report, and the second click turns it off without touching the
    // left.
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_TRUE(reports[0].isLeft);
    EXPECT_TRUE(reports[0].left);
    EXPECT_TRUE(reports[0].right);
    EXPECT_FALSE(reports[1].isLeft);
    EXPECT_TRUE(reports[1].left);
    EXPECT_FALSE(reports[1].right);
}

TEST_F(SwitchTest, XYRowStaysQuietForItsFirstSecond)
{
    auto row = shownRow<XYSwitchView>();
    std::vector<bool> reports;
    row->btnHandler = [&](bool on) { reports.push_back(on); };

    scheduler.advance(999);
    clickCentre(row->rightSwitch);
    drainQueued();
    EXPECT_TRUE(row->rightSwitch->isOn()) << "the switch still toggles";
    EXPECT_TRUE(reports.empty());

    // This makes exactly 1000 ms, the first moment at which a click is reported. The report says
    // false because the silent click before it had already turned the switch on.
    scheduler.advance(1);
    clickCentre(row->rightSwitch);
    drainQueued();
    EXPECT_EQ(reports, std::vector<bool>{false});
}

TEST_F(SwitchTest, KnobKeepsTheFullHeightWhenResized)
{
    SwitchView s;
    s.resize(60, 30);
    s.setOn(true);
    EXPECT_EQ(s.knobRect(), QRectF(30, 0, 30, 30)); // hidden: no animation
    s.resize(40, 16);
    // The knob follows the new height without another setOn: 40 - 16 = 24.
    EXPECT_EQ(s.knobRect(), QRectF(24, 0, 16, 16));
    s.setOn(false);
    EXPECT_EQ(s.knobRect(), QRectF(0, 0, 16, 16));
    EXPECT_EQ(s.trackColor(), s.offTintColor());
}

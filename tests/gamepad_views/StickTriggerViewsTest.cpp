/*
 * Checks the drawing rules and live state of the stick and trigger views, and which key view
 * receives reports. For the circle and the curve gauge, static functions are tested first with
 * plain numbers, then a real widget is fed values and its dot and label are read back. Some
 * updates are queued and need a turn of the event loop, while updateDotPosition() takes effect at
 * once. The gauge also reads the platform from the shared GamepadManager, so tests that set it put
 * it back to none.
 */
#include "support/TestSupport.h"

#include "gamepad/views/CircleView.h"
#include "gamepad/views/CurvesView.h"
#include "gamepad/views/JoyCrossLineShowView.h"

#include "device/GamepadManager.h"

#include <QApplication>
#include <QDir>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(CircleView, Percentages)
{
    struct Case {
        double d, inner, outer;
        std::optional<int> shown;
    };
    // The share of the way from inner to outer, cut to a whole number: (41 - 10) / 62 is 50, and
    // 60.7 / 62 = 97.9 gives 97. Close to the rim it jumps to full, as 61.4 / 62 = 99.03 gives
    // 100. At or inside the inner radius there is no value, and equal radii give 100 without a
    // division by zero.
    const Case cases[] = {
        {0, 0, 72, std::nullopt},  {10, 10, 72, std::nullopt}, {10.1, 10, 72, 0},
        {41, 10, 72, 50},          {71.4, 10, 72, 100}, {70.7, 10, 72, 97},
        {100, 10, 72, 100},        {20, 10, 10, 100},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CircleView::percentage(c.d, c.inner, c.outer), c.shown) << c.d;
}

TEST(CircleView, ValueLabelPlacement)
{
    const QPointF c(80, 80);
    const QSizeF label(20, 10);
    struct Case {
        QPointF end;
        QPointF origin;
    };
    // y grows upwards and the origin is the label's lower left corner. The label keeps a gap of 10
    // from the dot and is centred on the other axis: for (130, 90), x is 130 + 10 and y is 90 - 5;
    // for (30, 90), x is 30 - 10 - 20 = 0.
    const Case cases[] = {
        {{130, 90}, {140, 85}}, // mainly right
        {{30, 90}, {0, 85}},    // mainly left
        {{90, 130}, {80, 140}}, // mainly up
        {{90, 30}, {80, 10}},   // mainly down
        {{120, 120}, {110, 130}}, // 45 degrees: the vertical rule, above
        {{40, 40}, {30, 20}},     // 45 degrees below
    };
    for (const Case &k : cases)
        EXPECT_EQ(CircleView::valueLabelOrigin(k.end, c, label), k.origin) << k.end.x() << "," << k.end.y();
}

TEST(CircleView, UpdatesAreQueuedAndShowDotAndLabel)
{
    CircleView v;
    v.resize(160, 160);
    v.innerRadius = 10;
    v.outerRadius = 72;
    v.show();

    v.updateDisplay(80, 80, 80, 80);
    EXPECT_FALSE(v.isDotShown()) << "applied only on the next turn of the event loop";
    QApplication::processEvents();
    EXPECT_TRUE(v.isDotShown());
    EXPECT_EQ(v.dotCentre(), QPointF(80, 80));
    EXPECT_FALSE(v.isLabelShown());

    // 0.05 past the inner radius is a percentage of 0: the text is set, but the label stays
    // hidden.
    v.updateDisplay(80, 80, 80 + 10.05, 80);
    QApplication::processEvents();
    EXPECT_FALSE(v.isLabelShown());
    EXPECT_EQ(v.labelText(), "0");

    v.updateDisplay(80, 80, 80, 80 + 71.5);
    QApplication::processEvents();
    EXPECT_TRUE(v.isLabelShown());
    EXPECT_EQ(v.labelText(), "100");
    // Straight up: centred above the dot.
    const QPointF o = v.labelOrigin();
    EXPECT_NEAR(o.y(), 80 + 71.5 + 10, 1.0);

    v.betweet = 80;
    EXPECT_EQ(v.outlineWidth(), 2.0);
    v.betweet = 72;
    EXPECT_EQ(v.outlineWidth(), 0.5);
    keepShot(&v, QStringLiteral("gamepad-circle-view.png"));
}

TEST(CurvesView, PercentagesAndPictures)
{
    struct Case {
        double v, s, e;
        bool switchPlatform;
        std::optional<int> shown;
    };
    // The switch platform shows 100 for the same halfway value that gives 50 elsewhere. With
    // start, end and value all at 0.3 the result is 100, so reaching the end counts before the
    // rule that hides a value at the start.
    const Case cases[] = {
        {0, 0, 1, false, std::nullopt}, {0.1, 0.2, 1, false, std::nullopt}, {0.9, 0.2, 0.8, false, 100},
        {0.5, 0.25, 0.75, false, 50},   {0.5, 0.25, 0.75, true, 100},       {0.3, 0.3, 0.3, false, 100},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CurvesView::percentage(c.v, c.s, c.e, c.switchPlatform), c.shown) << c.v;
}

TEST(CurvesView, DotRunsAlongTheArc)
{
    // Allows for rounding in the arc's coordinates, which an exact comparison would not.
    const auto near = [](QPointF a, QPointF b) { return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9; };
    // Both arcs are quarter circles of radius 116 and mirror each other. The left one turns about
    // (0, 116), from (116, 116) up to (0, 232); the right one turns about (116, 116).
    EXPECT_TRUE(near(CurvesView::dotCentre(0, true, 116, 116), {116, 116}));
    EXPECT_TRUE(near(CurvesView::dotCentre(1, true, 116, 116), {0, 232}));
    EXPECT_TRUE(near(CurvesView::dotCentre(0, false, 116, 116), {0, 116}));
    EXPECT_TRUE(near(CurvesView::dotCentre(1, false, 116, 116), {116, 232}));

    // The label sits 20 from the dot on the side away from the arc's bulge or towards it,
    // depending on the gauge: 50 + 20 = 70 for the left, 50 - 30 - 20 = 0 for the right.
    EXPECT_EQ(CurvesView::labelOrigin({50, 150}, {30, 20}, true), QPointF(70, 145));
    EXPECT_EQ(CurvesView::labelOrigin({50, 150}, {30, 20}, false), QPointF(0, 145));
}

TEST(CurvesView, FreshGaugeAndLiveValues)
{
    // Set before the gauge works out its percentages, because on the switch platform the halfway
    // value below would not read 50.
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    CurvesView g;
    EXPECT_EQ(g.dotImageName(), "undot");
    EXPECT_FALSE(g.isLabelShown());
    EXPECT_EQ(g.labelText(), "0");

    g.startValue = 0.25;
    g.endValue = 0.75;
    g.currentValue = 0.5;
    g.refreshCurve();
    EXPECT_EQ(g.dotImageName(), "undot") << "queued";
    QApplication::processEvents();
    EXPECT_EQ(g.dotImageName(), "dot");
    EXPECT_EQ(g.labelText(), "50");
    const QPointF dot = g.dotCentre();
    EXPECT_NEAR(g.labelOriginShown().x(), dot.x() + 20, 1.0);

    g.isLeft = false;
    g.currentValue = 1.0;
    g.updateDotPosition();
    EXPECT_EQ(g.labelText(), "100");
    g.show();
    keepShot(&g, QStringLiteral("gamepad-curves-view.png"));
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

TEST(JoyCrossLineShowView, RendersTheCross)
{
    JoyCrossLineShowView cross;
    cross.resize(38, 38);
    // Renders the widget into a picture without showing it. The two points lie near the top end of
    // the upright line and the left end of the level one.
    const QImage img = cross.grab().toImage();
    EXPECT_EQ(img.pixelColor(19, 2), QColor(0x69, 0x6B, 0x71));
    EXPECT_EQ(img.pixelColor(2, 19), QColor(0x69, 0x6B, 0x71));
}

} // namespace

#include "gamepad/views/BaseKeyView.h"

#include "emulator/EmulatedHidBackend.h"
#include "support/TestHub.h"

namespace {

// Keeps the names of pressed buttons in order and drops other states, so a release cannot add an
// entry.
class RecordingKeyView : public BaseKeyView
{
public:
    QStringList pressed;

protected:
    void handleButtonEvent(const ButtonEvent &e) override
    {
        if (e.state == ButtonState::pressed)
            pressed.append(e.button);
    }
};

TEST(BaseKeyView, TheViewShownLastReceivesTheKeyReports)
{
    EmulatedHidBackend backend;
    TestHub hub(&backend);
    hub.setShared();
    // Added before a view is shown, because showing is what makes the source deliver its report,
    // here a press of "A".
    BaseKeyView::keyReportSources().append([](const BaseKeyView::KeyReceivers &r) {
        r.keysOnly(QByteArray::fromHex("00200000808080800000"
                                       "00"));
    });

    auto first = std::make_unique<RecordingKeyView>();
    first->show();
    EXPECT_EQ(first->pressed, QStringList{"A"}) << "the arcade source delivered a report";
    RecordingKeyView second;
    second.show();
    hub->handlerKeyViewKeyAndJoy(QByteArray::fromHex("0010000080808080000000"));
    // "A" came from the source when this view was shown and "B" from the hub. The first view is
    // still visible but gets neither.
    EXPECT_EQ(second.pressed, (QStringList{"A", "B"}));
    EXPECT_EQ(first->pressed, QStringList{"A"});

    // The second view lives until the end of the scope, after the shared hub is cleared, so it is
    // hidden while the hub is still set. The source list is program-wide and would otherwise
    // deliver "A" to views in later tests.
    first.reset();
    second.hide();
    BaseKeyView::keyReportSources().clear();
    TestHub::clearShared();
}

} // namespace

// Far along the arc the dot nears the gauge's top edge; its value stays
// whole inside the gauge, beside the dot.
TEST(CurvesView, TheValueStaysInsideTheGaugeAlongTheWholeArc)
{
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    for (bool left : {true, false}) {
        for (double v : {0.3, 0.6, 0.8, 1.0}) {
            SCOPED_TRACE(std::to_string(v) + (left ? " left" : " right"));
            CurvesView g;
            g.resize(int(CurvesView::side), int(2 * CurvesView::side));
            g.isLeft = left;
            g.startValue = 0.0;
            g.endValue = 1.0;
            g.currentValue = v;
            g.updateDotPosition();
            ASSERT_TRUE(g.isLabelShown());
            // The label is found by its text among the gauge's children. The gauge is never shown
            // here, which would make isVisible() false for its children, so isHidden() is asked
            // instead.
            QLabel *label = nullptr;
            for (QLabel *l : g.findChildren<QLabel *>())
                if (l->text() == g.labelText() && !l->isHidden())
                    label = l;
            ASSERT_NE(label, nullptr);
            // Widget coordinates, with y growing downwards from the gauge's top edge, unlike the
            // upward y of dotCentre().
            EXPECT_GE(label->y(), 0);
            EXPECT_LE(label->y() + label->height(), g.height());
            EXPECT_NEAR(label->x(), left ? g.dotCentre().x() + 20 : g.dotCentre().x() - label->width() - 20, 1.0);
        }
    }
    GamepadManager::shared().currentPlatform = GamepadMode::none;
}

/*
 * Drives sliders, a level row, a number field, a colour wheel and a reading note with simulated
 * mouse and key events or direct calls, then reads back their public state. Where reports matter,
 * a test hangs a lambda on the widget's handler and counts or compares what arrives. Some widgets
 * finish their work only after the current event, so a test looks once before processEvents() and
 * again after it. The delayed stepper refresh runs on the fixture's scheduler instead, which the
 * test moves forward by hand.
 */
#include "kit/ColorPicker.h"
#include "kit/ColorUtils.h"
#include "kit/CustomInputTFView.h"
#include "kit/KSliders.h"
#include "kit/ReadingNote.h"
#include "kit/SliderRows.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>
#include <cmath>
#include <limits>

namespace {

// --- sliders --------------------------------------------------------------

struct RangeCase {
    double min, max, set;
    double value, fraction;
};

class SliderRange : public ::testing::TestWithParam<RangeCase> {};

TEST_P(SliderRange, ValueIsClampedAndFractionDefined)
{
    const RangeCase c = GetParam();
    KColorSlider s;
    s.resize(200, 20);
    s.setRange(c.min, c.max);
    s.setDoubleValue(c.set);
    EXPECT_DOUBLE_EQ(s.doubleValue(), c.value);
    EXPECT_DOUBLE_EQ(s.fraction(), c.fraction);
    s.grab(); // drawing with a knob colour from value / maximum must not fail
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The expected fraction is the value's place in the range: 25 of 0-100 gives 0.25. An empty or
// reversed range has no such place, so it must give 0 and not a division by zero. NaN fails every
// comparison, so a plain clamp could let it through; it must end at the minimum.
INSTANTIATE_TEST_SUITE_P(Kit, SliderRange, ::testing::Values(
    RangeCase{0, 100, 25, 25, 0.25},
    RangeCase{0, 100, 150, 100, 1.0},
    RangeCase{0, 100, -5, 0, 0.0},
    RangeCase{0, 100, kNaN, 0, 0.0},
    RangeCase{0, 0, 5, 0, 0.0},       // maximum 0: knob at the start
    RangeCase{10, 5, 7, 10, 0.0}));   // maximum below minimum

TEST(Sliders, ClickOnTrackSetsValueAndReportsOnce)
{
    KColorSlider s;
    s.resize(210, 20);
    s.setRange(0, 100);
    std::vector<double> reports;
    s.onValueChanged = [&](double v) { reports.push_back(v); };
    // The track runs from x 5 to 205; x 105 is the middle.
    QTest::mouseClick(&s, Qt::LeftButton, {}, QPoint(105, 10));
    // A click is a press and a release, yet one report is expected. Its value is (105 - 5) / 200
    // of the range, so 50. ASSERT ends the test here if nothing arrived, before reports[0] is
    // read.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NEAR(reports[0], 50, 0.01);
}

// A slider moved from the keyboard, from 50 on a 0-100 range: the value it
// ends at, and whether the page heard of it (once a key, as a release).
TEST(Sliders, KeysMoveTheValueAndReportEachChange)
{
    struct Case {
        const char *what;
        double start;
        Qt::Key key;
        double end;
        bool reported;
    };
    // On this range an arrow key moves by 1 and a page key by 10. Page down from 5 stops at 0 and
    // still reports, because the value changed; a key pressed at the end it moves towards changes
    // nothing and stays silent.
    const QList<Case> cases{
        {"right", 50, Qt::Key_Right, 51, true},
        {"up", 50, Qt::Key_Up, 51, true},
        {"left", 50, Qt::Key_Left, 49, true},
        {"down", 50, Qt::Key_Down, 49, true},
        {"page up", 50, Qt::Key_PageUp, 60, true},
        {"page down", 50, Qt::Key_PageDown, 40, true},
        {"home", 50, Qt::Key_Home, 0, true},
        {"end", 50, Qt::Key_End, 100, true},
        {"right at the end", 100, Qt::Key_Right, 100, false},
        {"page down near the start", 5, Qt::Key_PageDown, 0, true},
        {"home at the start", 0, Qt::Key_Home, 0, false},
        {"a key that moves nothing", 50, Qt::Key_A, 50, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        KColorSlider s;
        s.setContinuous(false);
        s.setRange(0, 100);
        s.setDoubleValue(c.start);
        std::vector<double> reports;
        // Hooked up after the start value is set, so that only the key press can add a report.
        s.onValueChanged = [&](double v) { reports.push_back(v); };
        // keyClick() sends the key straight to the slider whether or not it has focus, so reaching
        // it with Tab needs this check of its own.
        EXPECT_NE(s.focusPolicy() & Qt::TabFocus, 0);
        QTest::keyClick(&s, c.key);
        EXPECT_NEAR(s.doubleValue(), c.end, 1e-9);
        ASSERT_EQ(reports.size(), c.reported ? 1u : 0u);
        if (c.reported)
            EXPECT_NEAR(reports[0], c.end, 1e-9);
    }
}

// A slider whose levels are coarser than the default step takes a level a
// key.
TEST(Sliders, AKeyStepsByTheSlidersOwnStep)
{
    KColorSlider s;
    s.setRange(0, 1);
    s.keyStep = 0.1;
    s.setDoubleValue(0.5);
    QTest::keyClick(&s, Qt::Key_Right);
    EXPECT_NEAR(s.doubleValue(), 0.6, 1e-9);
}

TEST(Sliders, KnobColourFollowsGradientAndBarColourRoundTrips)
{
    KSlider s;
    s.resize(300, 40);
    s.setBarColor(Qt::red);
    EXPECT_EQ(s.barColor(), QColor(Qt::red));
    s.barGradient = KGradient({Qt::black, Qt::white});
    s.setRange(0, 100);
    s.setDoubleValue(100);
    s.grab();
    // Read after grab() has painted the slider. The value is at the maximum, so the knob takes the
    // gradient's last colour.
    EXPECT_EQ(s.knobColor, QColor(Qt::white));
}

// With true, black goes in front of the given colours; with false, the list replaces the old one
// as it stands, so the earlier black is gone. With no colours at all the knob still gets one,
// white.
TEST(Sliders, BrightnessGradientCanPrependBlack)
{
    KBrightnessSlider s;
    s.setGradient({Qt::red}, true);
    EXPECT_EQ(s.gradientColors, (QList<QColor>{Qt::black, Qt::red}));
    s.setGradient({Qt::red}, false);
    EXPECT_EQ(s.gradientColors, (QList<QColor>{Qt::red}));
    s.gradientColors.clear();
    EXPECT_EQ(s.knobFillColor(), QColor(Qt::white));
}

TEST(Sliders, VerticalKnobLineClampsAtBothEnds)
{
    KVerticalSlider s;
    s.resize(30, 200);
    s.setRange(0, 100);
    s.setDoubleValue(0);
    // The line sits 17 above the height that stands for the value: 200 - 17 = 183 at value 0, and
    // 100 - 17 = 83 at 50. At 100 the same sum would give -17, so the line is held at 25.
    EXPECT_DOUBLE_EQ(s.knobLineY(), 200 - 17);
    s.setDoubleValue(100);
    EXPECT_DOUBLE_EQ(s.knobLineY(), 0 + 25);
    s.setDoubleValue(50);
    EXPECT_DOUBLE_EQ(s.knobLineY(), 100 - 17);
}

TEST(Sliders, NarrowVerticalSliderGetsAOnePointKnob)
{
    KVerticalSliderCell cell;
    const QRectF k = cell.knobRect(QRectF(0, 0, 11, 200), 0);
    // The rectangle includes the grab margin on both sides, so the knob proper is 1 wide here.
    EXPECT_DOUBLE_EQ(k.width(), 1 + 2 * cell.knobGrabMargin);
}

TEST(Sliders, VerticalHotZoneReachesPaddingOutsideTheBar)
{
    QWidget parent;
    parent.resize(200, 300);
    auto *s = new KVerticalSlider(&parent);
    s->setGeometry(50, 50, 30, 200);
    s->setRange(0, 100);
    parent.show();
    // The bar's left edge is at x 50 of the parent. The zone takes in x 42 but not 41, so it
    // reaches 8 beyond the bar.
    EXPECT_TRUE(s->hitZoneContains(QPointF(50 - 8, 60)));
    EXPECT_FALSE(s->hitZoneContains(QPointF(50 - 9, 60)));
    // A press on the parent inside the zone moves the slider.
    int reports = 0;
    s->onValueChanged = [&](double) { ++reports; };
    QTest::mouseClick(&parent, Qt::LeftButton, {}, QPoint(44, 60));
    EXPECT_EQ(reports, 1);
    // y 60 is 10 below the top of a bar 200 high, so the value lands near the maximum.
    EXPECT_GT(s->doubleValue(), 90);
    s->setEnabled(false);
    EXPECT_FALSE(s->hitZoneContains(QPointF(50 - 8, 60)));
}

// --- level row ------------------------------------------------------------

TEST(LevelRow, ReleaseChoosesNearestLevelOnce)
{
    struct Case { double at; int level; };
    for (const Case c : {Case{2.5, 3}, Case{2.49, 2}, Case{0.2, 0}, Case{4.6, 5}}) {
        CustomLevelSliderAndTextView row;
        row.resize(320, 70);
        std::vector<int> reports;
        row.handlerSliderValue = [&](int v) { reports.push_back(v); };
        // The knob at `at`, grabbed and released in place.
        row.slider->setDoubleValue(c.at);
        // The press goes to the knob's own centre, so that the level is judged from the value set
        // above and not from a new place on the track. That matters for 2.49 and 2.5, which are
        // far less than a pixel apart.
        const QRectF knob = row.slider->knobRect();
        QTest::mousePress(row.slider, Qt::LeftButton, {}, knob.center().toPoint());
        QTest::mouseRelease(row.slider, Qt::LeftButton, {}, knob.center().toPoint());
        ASSERT_EQ(reports.size(), 1u) << c.at;
        EXPECT_EQ(reports[0], c.level) << c.at;
        EXPECT_EQ(row.sliderValue, c.level);
        // The row's own level is right as soon as the mouse is released; the slider is checked
        // against it only after the event loop has turned.
        QApplication::processEvents();
        EXPECT_EQ(row.slider->integerValue(), c.level);
    }
}

TEST(LevelRow, RefreshShowsClampedLevelAfterTheCurrentEvent)
{
    CustomLevelSliderAndTextView row;
    row.sliderValue = 7;
    row.refreshSlider();
    EXPECT_EQ(row.slider->integerValue(), 0) << "deferred";
    QApplication::processEvents();
    EXPECT_EQ(row.slider->integerValue(), 5);
    // Only what the slider shows is clamped to 0-5. The row keeps the 7 it was given.
    EXPECT_EQ(row.sliderValue, 7);
    row.sliderValue = -1;
    row.refreshSlider();
    QApplication::processEvents();
    EXPECT_EQ(row.slider->integerValue(), 0);
}

TEST(LevelRow, SegmentsAbutAndLightUpToTheLevel)
{
    const QRectF bar(0, 0, 115, 4);
    const auto segs = CustomLevelSliderCell::segments(bar, 3.0 / 5.0);
    // There are six segments for levels 0 to 5, but the last has no width. The other five are 20
    // wide each and cover 100 of the bar's 115. A fraction of 3/5 lights three; at 1 the count
    // leaves out the empty sixth, so it may be lit or not.
    ASSERT_EQ(segs.size(), 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(segs[i].rect.left(), 20.0 * i);
        EXPECT_DOUBLE_EQ(segs[i].rect.width(), 20.0);
    }
    EXPECT_DOUBLE_EQ(segs[5].rect.width(), 0);
    EXPECT_EQ(std::count_if(segs.begin(), segs.end(), [](auto s) { return s.lit; }), 3);
    for (const auto &s : CustomLevelSliderCell::segments(bar, 0))
        EXPECT_FALSE(s.lit);
    const auto all = CustomLevelSliderCell::segments(bar, 1);
    EXPECT_EQ(std::count_if(all.begin(), all.end(), [](auto s) { return s.lit && s.rect.width() > 0; }), 5);
}

TEST(LevelRow, HandlerGetsSlidersIntegerEvenOutOfRange)
{
    CustomLevelSliderAndTextView row;
    KAbstractSlider other;
    other.setRange(0, 10);
    other.setDoubleValue(8);
    int got = -1;
    row.handlerSliderValue = [&](int v) { got = v; };
    // The row reads the slider it is handed, not its own, and passes 8 on although its own slider
    // stops at 5.
    row.sliderValueChangeWithSlider(&other);
    EXPECT_EQ(got, 8);
    EXPECT_EQ(row.sliderValue, 8);
}

// --- number field ---------------------------------------------------------

struct TypingCase {
    int min, max;
    const char *typed;
    // The text shown and the number reported can differ. Text is read as its leading digits, or 0
    // if there are none, and is rewritten only when that number is out of bounds: 42x stays and
    // reports 42, while 150 becomes 99.
    const char *shown;
    const char *reported;
    bool downEnabled, upEnabled;
};

class StepperTyping : public ::testing::TestWithParam<TypingCase> {};

TEST_P(StepperTyping, ClampsAndReports)
{
    const TypingCase c = GetParam();
    CustomInputTFView f(false, c.min, c.max, 70);
    QStringList reports;
    f.changeHandler = [&](const QString &t) { reports << t; };
    f.textField->clear();
    if (*c.typed)
        QTest::keyClicks(f.textField, QString::fromUtf8(c.typed));
    else
        QTest::keyClick(f.textField, Qt::Key_Backspace); // nothing to delete: no edit
    // The handler needs a real edit that leaves the field empty, and Backspace in an empty field
    // is none. So a 5 is put in, selected and deleted, after which the field falls back to the
    // minimum.
    if (!*c.typed) {
        f.textField->setText(QStringLiteral("5"));
        f.textField->selectAll();
        QTest::keyClick(f.textField, Qt::Key_Backspace);
    }
    EXPECT_EQ(f.textField->text(), QString::fromUtf8(c.shown)) << c.typed;
    ASSERT_FALSE(reports.isEmpty()) << c.typed;
    EXPECT_EQ(reports.last(), QString::fromUtf8(c.reported)) << c.typed;
    // Typing goes key by key, so reports made on the way to the final text must keep to the bounds
    // as well.
    for (const QString &r : reports) {
        EXPECT_GE(r.toInt(), c.min);
        EXPECT_LE(r.toInt(), c.max);
    }
    EXPECT_EQ(f.downButton->isEnabled(), c.downEnabled) << c.typed;
    EXPECT_EQ(f.upButton->isEnabled(), c.upEnabled) << c.typed;
}

INSTANTIATE_TEST_SUITE_P(Kit, StepperTyping, ::testing::Values(
    TypingCase{1, 99, "150", "99", "99", true, false},
    TypingCase{1, 99, "0", "1", "1", false, true},
    TypingCase{1, 99, "", "1", "1", false, true},
    TypingCase{0, 99, "ab", "ab", "0", false, true},
    TypingCase{1, 60000, "60000", "60000", "60000", true, false},
    TypingCase{1, 99, "42x", "42x", "42", true, true}));

TEST(Stepper, StepsClampAndReportEvenWhenUnchanged)
{
    CustomInputTFView f(false, 1, 99, 70);
    QStringList reports;
    f.changeHandler = [&](const QString &t) { reports << t; };
    f.textField->setText(QStringLiteral("98"));
    f.incrementValue();
    EXPECT_EQ(f.textField->text(), QStringLiteral("99"));
    EXPECT_FALSE(f.upButton->isEnabled());
    f.textField->setText(QStringLiteral("99"));
    // A disabled button ignores clicks, so it is switched on by hand to try a step from 99. The
    // value can't rise, but the step is reported again, hence two entries of 99.
    f.upButton->setEnabled(true);
    QTest::mouseClick(f.upButton, Qt::LeftButton);
    EXPECT_EQ(reports, (QStringList{QStringLiteral("99"), QStringLiteral("99")}));
    f.textField->setText(QStringLiteral("1"));
    f.decrementValue();
    EXPECT_EQ(f.textField->text(), QStringLiteral("1"));
    // Bounds the wrong way round: the lower bound wins.
    CustomInputTFView odd(false, 10, 5, 70);
    odd.textField->setText(QStringLiteral("7"));
    odd.incrementValue();
    // 7 + 1 = 8 is below the lower bound of 10, which is applied even though the upper one is 5.
    EXPECT_EQ(odd.textField->text(), QStringLiteral("10"));
}

TEST(Stepper, FreshFieldAndInfinityAndEnabling)
{
    CustomInputTFView f;
    EXPECT_EQ(f.textField->text(), QStringLiteral("30"));
    EXPECT_EQ(f.trailingLabel->text(), QStringLiteral("ms"));
    EXPECT_TRUE(f.upButton->isEnabled());
    EXPECT_TRUE(f.downButton->isEnabled());
    // The infinity text has no next or previous value, so both step buttons go off.
    f.textField->setText(CustomInputTFView::infinityText);
    f.updateStepperButtons();
    EXPECT_FALSE(f.upButton->isEnabled());
    EXPECT_FALSE(f.downButton->isEnabled());
    f.setEnabled(false);
    EXPECT_FALSE(f.textField->isEnabled());
    EXPECT_EQ(f.backContainerView->borderColor(), systemGrey());
    f.setEnabled(true);
    EXPECT_TRUE(f.upButton->isEnabled());
}

class DelayedStepper : public VirtualTimeTest {};

TEST_F(DelayedStepper, SettingsInitialiserRefreshesStepperAfterATenthOfASecond)
{
    CustomInputTFView f(true, 1, 60000, 90);
    // Set after construction but before the delay ends, so the refresh sees the maximum. The up
    // button stays on at 99 and goes off at 100, which pins the delay exactly.
    f.textField->setText(QStringLiteral("60000"));
    scheduler.advance(99);
    EXPECT_TRUE(f.upButton->isEnabled());
    scheduler.advance(1);
    EXPECT_FALSE(f.upButton->isEnabled());
}

// --- colour wheel ---------------------------------------------------------

TEST(ColourWheel, ClickedColourRoundTripsWithinAPixel)
{
    QWidget host;
    auto *picker = new ColorPicker(&host);
    picker->resize(260, 200);
    host.show();
    // Gives the wheel a brightness of 0.8, which the clicks below must not change. It comes before
    // the handler is set, so it can't count as a report.
    picker->set(QColor::fromHsvF(0.3f, 0.5f, 0.8f), HRColorSpace::sRGB);
    int reports = 0;
    HSVColor last;
    picker->handlerColorComplete = [&](const HSVColor &c) { ++reports; last = c; };

    const QRectF disc = picker->colorMap->discRect();
    for (const QPointF p : {disc.center() + QPointF(40, -25), disc.center() + QPointF(-60, 30),
                            disc.center() + QPointF(3, 70)}) {
        reports = 0;
        QTest::mouseClick(picker->colorMap, Qt::LeftButton, {}, p.toPoint());
        ASSERT_EQ(reports, 1);
        EXPECT_NEAR(last.brightness, 0.8, 1e-6) << "brightness kept";
        // Turns the reported hue and saturation back into a point, which must lie within a pixel
        // of the click.
        const QPointF back = picker->colorMap->pointFor(last.hue, last.saturation);
        EXPECT_LE(QLineF(back, p.toPoint()).length(), 1.0);
        // The cursor's centre is in the picker's coordinates, so it is mapped to the colour map's
        // before comparing. Rounding it to whole pixels can add about 0.7, hence the wider
        // tolerance.
        const QPointF cursor = picker->colorMap->mapFrom(picker, picker->colorMapCursor->centre().toPoint());
        EXPECT_LE(QLineF(cursor, p.toPoint()).length(), 1.5);
    }
}

TEST(ColourWheel, PointOutsideTheCircleGivesFullSaturation)
{
    QWidget host;
    auto *picker = new ColorPicker(&host);
    picker->resize(200, 200);
    host.show();
    // The corner of the map lies outside the disc, so saturation is held at 1 rather than growing
    // with the distance.
    QTest::mouseClick(picker->colorMap, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_DOUBLE_EQ(picker->hsvColor().saturation, 1.0);
}

TEST(ColourWheel, DraggingTheCursorEnlargesItAndReportsEachStep)
{
    QWidget host;
    auto *picker = new ColorPicker(&host);
    picker->resize(200, 200);
    host.show();
    int reports = 0;
    picker->handlerColorComplete = [&](const HSVColor &) { ++reports; };
    const QPointF c = picker->colorMap->discRect().center();
    picker->handleColorMapPan(ColorPicker::PanState::began, c);
    EXPECT_DOUBLE_EQ(picker->colorMapCursor->scale(), 1.6);
    picker->handleColorMapPan(ColorPicker::PanState::changed, c + QPointF(10, 0));
    picker->handleColorMapPan(ColorPicker::PanState::ended, c + QPointF(20, 0));
    EXPECT_DOUBLE_EQ(picker->colorMapCursor->scale(), 1.0);
    // One report for each of the three calls, the start and the end included. The last colour sent
    // is kept and must match the picker's current one.
    EXPECT_EQ(reports, 3);
    ASSERT_TRUE(picker->prevSentActionHSV.has_value());
    EXPECT_EQ(*picker->prevSentActionHSV, picker->hsvColor());
}

TEST(ColourWheel, BrightnessStripWaitsForLayoutAndScrollsToBrightness)
{
    BrightnessSlider strip;
    strip.setBrightness(0.5);
    // A strip that has not been laid out can't scroll yet, so the brightness waits here and is
    // cleared once it has been applied.
    EXPECT_EQ(strip.initialBrightness, 0.5);
    strip.resize(60, 100);
    strip.show();
    QApplication::processEvents();
    EXPECT_FALSE(strip.initialBrightness.has_value());
    // The offset is (1 - brightness) * 200 - 50, where 50 is half the strip's height and brings
    // the chosen brightness to its middle. So 0.5 gives 50, 1 gives -50 and 0 gives 150.
    EXPECT_DOUBLE_EQ(strip.contentOffsetY(), 100 - 50);
    strip.setBrightness(1);
    EXPECT_DOUBLE_EQ(strip.contentOffsetY(), -50);
    strip.setBrightness(0);
    EXPECT_DOUBLE_EQ(strip.contentOffsetY(), 200 - 50);
    strip.set(HRColorSpace::sRGB, 0, 1);
    EXPECT_EQ(strip.scales().last(), QColor(Qt::black));
}

TEST(ColourWheel, StartsWhiteAndSetWithoutParentDoesNotReport)
{
    ColorPicker picker;
    EXPECT_EQ(picker.hsvColor().colorSpace, HRColorSpace::extendedSRGB);
    EXPECT_DOUBLE_EQ(picker.hsvColor().saturation, 0);
    int reports = 0;
    picker.handlerColorComplete = [&](const HSVColor &) { ++reports; };
    picker.set(QColor(Qt::red), HRColorSpace::sRGB);
    EXPECT_EQ(reports, 0);
    EXPECT_EQ(picker.colorSpace, HRColorSpace::sRGB);
}

} // namespace

// --- reading note ---------------------------------------------------------

// A note held, its page then laid out anew, whether or not the page was on
// screen yet: the note stands at the foot of the laid-out page.
TEST(ReadingNote, StandsAtTheFootOfThePageLaidOutAfterItWasHeld)
{
    for (const bool heldWhileHidden : {true, false}) {
        SCOPED_TRACE(heldWhileHidden ? "held while the page is hidden" : "held on the shown page");
        QWidget page;
        page.resize(300, 100);
        auto *note = new ReadingNote(&page);
        ReadingNote::Hold hold;
        if (!heldWhileHidden)
            page.show();
        hold = note->hold();
        page.resize(400, 500);
        page.show();
        QApplication::processEvents();
        // A child counts as visible only when its page is shown too, so this is checked after
        // show() in both cases.
        EXPECT_TRUE(note->isVisible());
        // QRect::bottom() is the last row inside the rectangle, so on a page 500 high it is 499.
        EXPECT_EQ(note->geometry().bottom(), page.height() - 1);
        hold.reset();
        EXPECT_FALSE(note->isVisible());
    }
}

// Reads sharing the note's hold, one or more of them failed: the failure is
// heard once, after the last of them ended and the event loop turned, and
// not at all once the note is gone.
TEST(ReadingNote, AFailureAmongTheReadsHeldIsHeardOnceWhenTheLastEnds)
{
    const struct {
        const char *what;
        QList<bool> failed; // per read, in the order they end
        bool noteGoneFirst;
        int heard;
    } cases[] = {
        {"all answered", {false, false}, false, 0},
        {"the first failed", {true, false}, false, 1},
        {"both failed", {true, true}, false, 1},
        {"failed, the note gone before the loop turned", {true}, true, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget page;
        auto *note = new ReadingNote(&page);
        int heard = 0;
        note->onFailed = [&heard] { ++heard; };
        QList<ReadingNote::Hold> reads;
        // All holds are taken before any is released, so the last release is the only one that
        // leaves the note without holds.
        for (qsizetype i = 0; i < c.failed.size(); ++i)
            reads << note->hold();
        for (qsizetype i = 0; i < c.failed.size(); ++i) {
            // The failure is marked through the hold, so this has to come before reset() gives it
            // up. It must outlast that hold: when the first of two reads fails, it is heard only
            // after the second ends.
            if (c.failed[i])
                ReadingNote::markFailed(reads[i]);
            reads[i].reset();
            if (i + 1 < c.failed.size()) {
                QApplication::processEvents();
                EXPECT_EQ(heard, 0) << "heard while a read is still out";
            }
        }
        // The handler is called from the event loop and not from inside reset(). That gap lets the
        // next step delete the note first, and then nothing may be heard.
        EXPECT_EQ(heard, 0) << "heard inside the release of the last hold";
        if (c.noteGoneFirst)
            delete note;
        QApplication::processEvents();
        EXPECT_EQ(heard, c.heard);
    }
}

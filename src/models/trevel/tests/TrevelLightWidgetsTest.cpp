// The lighting editor's widgets on their own: what each reports, in which
// order, with which clamping, and how it places its parts.
#include "kit/ColorUtils.h"
#include "kit/KImageView.h"
#include "kit/KSymbolView.h"
#include "models/trevel/STrevelLightControls.h"
#include "models/trevel/STrevelLightEffects.h"
#include "models/trevel/STrevelLightPanels.h"
#include "platform/Localizer.h"
#include "models/trevel/STrevelLightSliders.h"
#include "models/trevel/STrevelLightToolbar.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <optional>
#include <string>
#include <vector>

namespace {

QColor trevelHex(const char *text)
{
    return colorFromHexString(QString::fromLatin1(text));
}

// sendEvent() delivers at once, so the hover look can be checked on the next line without moving
// the real pointer.
void enter(QWidget *w)
{
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(w, &e);
}

void leave(QWidget *w)
{
    QEvent e(QEvent::Leave);
    QApplication::sendEvent(w, &e);
}

// Takes fractional points, which QTest's mouse helpers cannot, since they work with whole pixels.
// The slider drags need this to land between two integers.
void sendMouse(QWidget *w, QEvent::Type type, QPointF at)
{
    // By Qt's convention a release no longer lists the released button among those held, while a
    // press and a drag do.
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

QColor textColor(const QLabel *label)
{
    // WindowText is the palette role a QLabel draws its text with.
    return label->palette().color(QPalette::WindowText);
}

// Records a row's reports as "change:v" and "commit:v", in order.
struct RowLog
{
    // Both kinds of report go into one list, so a test can check their order against each other
    // and not just their number.
    std::vector<std::string> events;
    // Replaces both callbacks of the row and captures this log by pointer, so the log has to stay
    // where it is for as long as the row may report.
    void attach(STrevelSliderWithNumber *row)
    {
        row->valueDidChange = [this](int v) { events.push_back("change:" + std::to_string(v)); };
        row->valueCommitted = [this](int v) { events.push_back("commit:" + std::to_string(v)); };
    }
};

// --- Slider row -----------------------------------------------------------

struct DragCase {
    const char *name;
    int min, max, initial;
    // May lie between two integers, unlike the value expected in the report.
    double dragTo;
    int reported;
};

class SliderDrag : public ::testing::TestWithParam<DragCase> {};

// The knob is dragged to a point between two integers: the row shows and
// reports the value rounded halves away from zero, commits it once on
// release, and the slider keeps its own unrounded position.
TEST_P(SliderDrag, RoundsHalvesAwayFromZeroAndCommitsOnRelease)
{
    const DragCase &c = GetParam();
    STrevelSliderWithNumber row(QStringLiteral("亮度"), c.min, c.max, c.initial, true, QString());
    // Slider 206 wide: its knob travels 200 points, so every value has an
    // exact position.
    row.resize(400, 44);
    row.show();
    // The first layout gives the slider's left edge. To its right come a gap of 12 and 66 for the
    // number parts, so this width leaves the slider exactly 206.
    row.resize(row.slider->x() + 206 + 12 + 66, 44);
    ASSERT_EQ(row.slider->width(), 206);
    RowLog log;
    log.attach(&row);

    const QRectF travel = row.slider->travelRect();
    // Turns the value into a point on the track. For 49.5 on 0 to 100 that is 0.495 * 200 = 99
    // points from the left end; for -0.5 on -100 to 100 it is 99.5 / 200 * 200 = 99.5 points.
    const double x = travel.left() + (c.dragTo - c.min) / double(c.max - c.min) * travel.width();
    // The press lands on the knob's centre, so the drag starts from where the value stands.
    const QPointF start(row.slider->knobCenterX(), 11);
    sendMouse(row.slider, QEvent::MouseButtonPress, start);
    sendMouse(row.slider, QEvent::MouseMove, QPointF(x, 11));
    sendMouse(row.slider, QEvent::MouseButtonRelease, QPointF(x, 11));

    EXPECT_DOUBLE_EQ(row.slider->doubleValue(), c.dragTo) << c.name;
    ASSERT_FALSE(log.events.empty()) << c.name;
    const std::string v = std::to_string(c.reported);
    EXPECT_EQ(log.events.back(), "commit:" + v) << c.name;
    // The press and the move may report changes of their own, so just the last two entries are
    // fixed: the final change, then its commit.
    EXPECT_EQ(log.events[log.events.size() - 2], "change:" + v) << c.name;
    // One commit in the whole log shows that neither the press nor the move commits. A commit
    // during the drag would turn one gesture into several writes.
    EXPECT_EQ(std::count_if(log.events.begin(), log.events.end(),
                            [](const std::string &e) { return e.rfind("commit:", 0) == 0; }),
              1)
        << c.name;
    EXPECT_EQ(row.numberField->text(), QString::number(c.reported)) << c.name;
    EXPECT_EQ(row.stepper->value(), c.reported) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, SliderDrag,
                         ::testing::Values(DragCase{"up to 49.5", 0, 100, 80, 49.5, 50},
                                           DragCase{"down to -0.5", -100, 100, 10, -0.5, -1},
                                           DragCase{"to the end", 0, 100, 80, 100, 100}));

struct TypingCase {
    const char *name;
    const char *typed;
    // Reports expected from the text alone, before editing ends; empty for text that does not
    // parse.
    std::vector<std::string> whileTyping;
    const char *shownAfterEnd;
    int committed;
};

class SliderTyping : public ::testing::TestWithParam<TypingCase> {};

// Text typed into the hue row (0 to 360, now 279, suffix "°"): a parsable
// number is clamped and reported while the field keeps the raw text; ending
// the edit rewrites the field and commits; anything else reports nothing
// and ends on the current value.
TEST_P(SliderTyping, ReportsParsableTextClampedAndCommitsOnEnd)
{
    const TypingCase &c = GetParam();
    STrevelSliderWithNumber row(QStringLiteral("色调"), 0, 360, 279, false, QStringLiteral("°"));
    RowLog log;
    log.attach(&row);

    row.numberField->setText(QString::fromUtf8(c.typed));
    // The handler is called by hand, so this covers its parsing and clamping apart from the
    // field's signals. setText() must not report by itself, or the log would hold a second entry.
    row.controlTextDidChange();
    EXPECT_EQ(log.events, c.whileTyping) << c.name;
    // Out-of-range text stays as typed. Rewriting "400" to "360°" in the middle of an edit would
    // change the text under the user's cursor.
    EXPECT_EQ(row.numberField->text(), QString::fromUtf8(c.typed)) << c.name;

    // Clearing here shows that ending the edit adds a commit and nothing else, even when the value
    // was already reported as a change.
    log.events.clear();
    row.controlTextDidEndEditing();
    EXPECT_EQ(row.numberField->text(), QString::fromUtf8(c.shownAfterEnd)) << c.name;
    EXPECT_EQ(log.events, std::vector<std::string>{"commit:" + std::to_string(c.committed)}) << c.name;
    EXPECT_EQ(row.stepper->value(), c.committed) << c.name;
    EXPECT_EQ(row.roundedValue(), c.committed) << c.name;
}

// The first four texts parse, and two of them are clamped: 400 to 360 and -5 to 0. The other six
// are refused whole, not repaired: " 12" is not trimmed and "12.5" is not cut to 12. The row of
// twenty nines exceeds the signed 64-bit maximum of about 9.2e18, so it must be refused and not
// wrap to some valid hue. After each of these the row returns to 279 and commits that.
INSTANTIATE_TEST_SUITE_P(
    Cases, SliderTyping,
    ::testing::Values(TypingCase{"above the maximum", "400", {"change:360"}, "360°", 360},
                      TypingCase{"with the suffix", "120°", {"change:120"}, "120°", 120},
                      TypingCase{"signed", "+45", {"change:45"}, "45°", 45},
                      TypingCase{"below the minimum", "-5", {"change:0"}, "0°", 0},
                      TypingCase{"letters", "abc", {}, "279°", 279},
                      TypingCase{"a lone sign", "-", {}, "279°", 279},
                      TypingCase{"digits after a space", " 12", {}, "279°", 279},
                      TypingCase{"a decimal point", "12.5", {}, "279°", 279},
                      TypingCase{"beyond 64 bits", "99999999999999999999", {}, "279°", 279},
                      TypingCase{"empty", "", {}, "279°", 279}));

// The field's own signals drive the row: typing through the keyboard and
// pressing Return ends the edit.
TEST(SliderRow, KeyboardTypingReachesTheRow)
{
    STrevelSliderWithNumber row(QStringLiteral("色调"), 0, 360, 279, false, QStringLiteral("°"));
    row.resize(300, 30);
    row.show();
    // Qt gives keyboard focus to widgets of the active window, so the row's window is activated
    // before setFocus().
    QApplication::setActiveWindow(&row);
    RowLog log;
    log.attach(&row);
    row.numberField->setFocus();
    // With the old text selected, the first digit replaces "279°"; otherwise the digits would be
    // added to it.
    row.numberField->selectAll();
    QTest::keyClicks(row.numberField, QStringLiteral("400"));
    EXPECT_EQ(row.numberField->text(), QStringLiteral("400"));
    // The slider already stands at the clamped 360 while the field still reads 400. The two agree
    // again once Return ends the edit.
    EXPECT_EQ(row.slider->doubleValue(), 360);
    QTest::keyClick(row.numberField, Qt::Key_Return);
    EXPECT_EQ(row.numberField->text(), QStringLiteral("360°"));
    ASSERT_FALSE(log.events.empty());
    // Keystrokes on the way to 400 may report values of their own, so just the final commit is
    // checked.
    EXPECT_EQ(log.events.back(), "commit:360");
}

struct StepCase {
    const char *name;
    int initial;
    bool up;
    int expected;
};

class StepperClick : public ::testing::TestWithParam<StepCase> {};

// A stepper click reports the value twice: first as a change, then as a
// commit; at a bound the value stays.
TEST_P(StepperClick, ReportsChangeThenCommit)
{
    const StepCase &c = GetParam();
    STrevelSliderWithNumber row(QStringLiteral("速度"), 0, 100, c.initial, true, QString());
    row.resize(340, 44);
    row.show();
    RowLog log;
    log.attach(&row);
    // The upper half of the stepper counts up and the lower half down, so the click lands 2 points
    // inside the top or the bottom edge.
    const QPoint at(row.stepper->width() / 2, c.up ? 2 : row.stepper->height() - 2);
    QTest::mouseClick(row.stepper, Qt::LeftButton, {}, at);
    const std::string v = std::to_string(c.expected);
    // The pair is expected at a bound too: a click up at 100 reports change:100 and commit:100.
    // The slider's keys differ here, since they stay silent when the knob cannot move.
    EXPECT_EQ(log.events, (std::vector<std::string>{"change:" + v, "commit:" + v})) << c.name;
    EXPECT_EQ(row.slider->doubleValue(), c.expected) << c.name;
    EXPECT_EQ(row.numberField->text(), QString::number(c.expected)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, StepperClick,
                         ::testing::Values(StepCase{"up", 80, true, 81}, StepCase{"down", 80, false, 79},
                                           StepCase{"up at the maximum", 100, true, 100},
                                           StepCase{"down at the minimum", 0, false, 0}));

// setValue() updates the field, the stepper and the slider together but calls neither callback, so
// showing a stored value is not mistaken for an edit. It clamps like typed text does: 999 on the
// hue row shows as 360°.
TEST(SliderRow, SetValueShowsTheValueAndReportsNothing)
{
    STrevelSliderWithNumber row(QStringLiteral("色调"), 0, 360, 279, false, QStringLiteral("°"));
    RowLog log;
    log.attach(&row);
    row.setValue(42);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(row.numberField->text(), QStringLiteral("42°"));
    EXPECT_EQ(row.stepper->value(), 42);
    EXPECT_EQ(row.slider->doubleValue(), 42);
    row.setValue(999);
    EXPECT_EQ(row.numberField->text(), QStringLiteral("360°"));
    EXPECT_TRUE(log.events.empty());
}

// Arrow keys move a focused slider by one and commit each step.
TEST(SliderRow, ArrowKeysStepTheSlider)
{
    STrevelSliderWithNumber row(QStringLiteral("亮度"), 0, 100, 80, true, QString());
    row.resize(340, 44);
    row.show();
    RowLog log;
    log.attach(&row);
    QTest::keyClick(row.slider, Qt::Key_Right);
    QTest::keyClick(row.slider, Qt::Key_End);
    // From 80, Right gives 81 and End jumps to the maximum of 100. Each key produces a change
    // directly followed by its commit.
    EXPECT_EQ(log.events, (std::vector<std::string>{"change:81", "commit:81", "change:100", "commit:100"}));
}

// --- Gradient slider ------------------------------------------------------

TEST(GradientSlider, KnobSitsAtTheLeftEndOfAnEmptyRange)
{
    STrevelGradientSlider slider;
    slider.resize(206, 22);
    // With equal bounds the value's share of the range would be a division by zero. The knob has
    // to rest at the left end, x = 3, instead.
    slider.setRange(5, 5);
    slider.setDoubleValue(5);
    EXPECT_DOUBLE_EQ(slider.knobCenterX(), 3);
    slider.setRange(0, 100);
    slider.setDoubleValue(50);
    // The bar is inset by 3 on each side, so a slider 206 wide leaves 200 of travel: half of that
    // plus the inset is 103.
    EXPECT_DOUBLE_EQ(slider.knobCenterX(), 103);
    EXPECT_EQ(slider.barRect(), QRectF(3, 3, 200, 16));
}

// A key commits (and so writes) only when it moves the knob.
TEST(GradientSlider, KeysCommitOnlyWhatMovesTheKnob)
{
    struct Case {
        double from;
        Qt::Key key;
        // Empty when the key must leave the knob in place, in which case neither callback may run.
        std::optional<double> committed;
    };
    // The first eight cases press against a bound from that bound and expect silence. PageUp from
    // 95 is clamped to 100 but still moves the knob, so it commits.
    const Case cases[] = {
        {0, Qt::Key_Home, std::nullopt},   {0, Qt::Key_Left, std::nullopt}, {0, Qt::Key_Down, std::nullopt},
        {0, Qt::Key_PageDown, std::nullopt}, {100, Qt::Key_End, std::nullopt}, {100, Qt::Key_Right, std::nullopt},
        {100, Qt::Key_Up, std::nullopt},   {100, Qt::Key_PageUp, std::nullopt}, {50, Qt::Key_Home, 0.0},
        {50, Qt::Key_End, 100.0},          {50, Qt::Key_Left, 49.0},          {95, Qt::Key_PageUp, 100.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.from << ", key " << c.key);
        STrevelGradientSlider slider;
        slider.resize(206, 22);
        slider.setRange(0, 100);
        slider.setDoubleValue(c.from);
        QList<double> commits;
        int changes = 0;
        slider.onValueCommitted = [&](double v) { commits.append(v); };
        slider.onValueChanged = [&](double) { ++changes; };
        QKeyEvent press(QEvent::KeyPress, c.key, Qt::NoModifier);
        QApplication::sendEvent(&slider, &press);
        EXPECT_EQ(commits, c.committed ? QList<double>{*c.committed} : QList<double>{});
        // A change and a commit go together: a key that moves the knob causes one of each, and one
        // that does not causes neither.
        EXPECT_EQ(changes, c.committed ? 1 : 0);
    }
}

// The right card's two light rows: neither lies on the other, and each
// title is shown whole beside its toggle, whatever the card's width and the
// language.
TEST(LightRightPanel, LightRowsNeitherOverlapNorCutTheirTitles)
{
    // The localizer is shared by the whole program, so its language is remembered here and put
    // back at the end. The checks in between are EXPECTs, which do not leave the test early, so a
    // failed one cannot skip the restore.
    const QString before = Localizer::instance()->language();
    for (const char *language : {"en", "zh-Hans"}) {
        Localizer::instance()->setLanguage(QString::fromLatin1(language));
        for (const int width : {240, 300, 420}) {
            SCOPED_TRACE(testing::Message() << language << ", " << width << " wide");
            STrevelLightRightPanel panel;
            panel.resize(width, 300);
            panel.show();
            const auto *upper = panel.upperLightRow();
            const auto *lower = panel.lowerLightRow();
            EXPECT_FALSE(upper->geometry().intersects(lower->geometry()));
            for (const auto *row : {upper, lower}) {
                EXPECT_TRUE(panel.rect().contains(row->geometry()));
                // A label at least as wide as its size hint has room for its full text. English
                // and Chinese titles differ in length, and the narrowest card of 240 leaves the
                // least room.
                EXPECT_GE(row->titleLabel()->width(), row->titleLabel()->sizeHint().width())
                    << row->titleLabel()->text().toStdString();
                EXPECT_FALSE(row->titleLabel()->geometry().intersects(row->toggle()->geometry()));
            }
        }
    }
    Localizer::instance()->setLanguage(before);
}

// A gradient needs two stops. An empty list is drawn grey to grey and a single colour is doubled,
// while lists of two or more pass through unchanged.
TEST(GradientSlider, GradientColoursFallBackForShortLists)
{
    STrevelGradientSlider slider;
    const QColor red(Qt::red), blue(Qt::blue);
    struct Case {
        QList<QColor> given;
        QList<QColor> drawn;
    };
    const Case cases[] = {
        {{}, {systemGrey(), systemGrey()}},
        {{red}, {red, red}},
        {{red, blue}, {red, blue}},
        {{red, blue, red}, {red, blue, red}},
    };
    for (const Case &c : cases) {
        slider.style = STrevelGradientSlider::Style::gradient(c.given);
        EXPECT_EQ(slider.drawnGradientColors(), c.drawn) << c.given.size();
        // Drawing any of them works.
        slider.resize(120, 22);
        // Grabbing renders the widget off screen, which runs its painting code with each list, the
        // empty one included.
        EXPECT_FALSE(slider.grab().isNull());
    }
}

// --- Colour picker --------------------------------------------------------

TEST(ColorPicker, HueChangesRepaintTheSaturationBarAndReport)
{
    STrevelColorPickerSliders picker;
    picker.resize(400, 80);
    EXPECT_EQ(picker.hue, 279);
    EXPECT_EQ(picker.saturation, 80);
    EXPECT_EQ(picker.hueRow->numberField->text(), QStringLiteral("279°"));
    std::vector<double> hues;
    std::vector<int> sats;
    picker.hueDidChange = [&](double h) { hues.push_back(h); };
    picker.saturationDidChange = [&](int s) { sats.push_back(s); };

    picker.hueRow->numberField->setText(QStringLiteral("120"));
    picker.hueRow->controlTextDidChange();
    EXPECT_EQ(hues, std::vector<double>{120});
    EXPECT_EQ(picker.hue, 120);
    // The saturation bar runs from white to the current hue at full strength, so it has to be
    // rebuilt whenever the hue changes. For hue 120 its right end is pure green.
    const QList<QColor> sat = picker.satRow->slider->style.colors;
    ASSERT_EQ(sat.size(), 2);
    EXPECT_EQ(sat[0], QColor(Qt::white));
    EXPECT_EQ(sat[1], QColor(0, 255, 0));

    QTest::mouseClick(picker.satRow->stepper, Qt::LeftButton, {}, QPoint(picker.satRow->stepper->width() / 2, 2));
    // The row reports a stepper click twice, as a change and as a commit, yet the picker passes
    // the value on once.
    EXPECT_EQ(sats, std::vector<int>{81});
    EXPECT_EQ(picker.saturation, 81);

    // Showing a stored value does not move the picker's state.
    picker.hueRow->setValue(10);
    // setValue() on the row is silent, so the picker never hears of the 10. Code that shows a
    // stored colour has to set the picker's own hue as well if later edits should start from it.
    EXPECT_EQ(picker.hue, 120);
    EXPECT_EQ(hues.size(), 1u);
}

// Thirteen stops span 360 degrees in twelve steps of 30, so index 4 is hue 120, index 8 is hue 240
// and index 12 is 360, which is red again. Repeating red at the end closes the colour circle.
TEST(ColorPicker, HueBarRunsRedBackToRed)
{
    const QList<QColor> colors = STrevelColorPickerSliders::hueGradientColors();
    ASSERT_EQ(colors.size(), 13);
    EXPECT_EQ(colors[0], QColor(255, 0, 0));
    EXPECT_EQ(colors[4], QColor(0, 255, 0));
    EXPECT_EQ(colors[8], QColor(0, 0, 255));
    EXPECT_EQ(colors[12], QColor(255, 0, 0));
}

// --- Effect list and grid -------------------------------------------------

TEST(EffectList, TwentyEffectsInThemeOrderWithTheirIcons)
{
    const QList<STrevelLightEffect> &all = STrevelLightEffect::allEffects();
    ASSERT_EQ(all.size(), 20);
    for (int i = 0; i < all.size(); ++i) {
        // The position in the list and the theme number are tied together, off by one. The grid
        // selects by position, so moving an entry would make a tile send another effect.
        EXPECT_EQ(int(all[i].theme), i + 1) << i;
        EXPECT_FALSE(all[i].title().isEmpty()) << i;
        // An empty path means that no image was found for the icon name.
        EXPECT_FALSE(kitImagePath(all[i].iconName).isEmpty()) << all[i].iconName.toStdString();
    }
    // Spot checks on the first and last entries and two between. The icon name is the key an image
    // is looked up by, so it is compared exactly as spelled.
    const std::pair<int, const char *> names[] = {{0, "steadyOn"}, {2, "tide"}, {9, "windowHrioSweep"}, {19, "ripple"}};
    for (const auto &[i, icon] : names)
        EXPECT_EQ(all[i].iconName, QLatin1String(icon));
    // Index 16 is theme 17, which ties the enum's name to its number as well as to its place in
    // the list.
    EXPECT_EQ(all[16].theme, LEDThemeType::keyResonance);
    // The list is made once, its names in the language shown at each use.
    Localizer::instance()->setLanguage(QStringLiteral("zh-Hans"));
    EXPECT_EQ(all[1].title(), QStringLiteral("海浪"));
    Localizer::instance()->setLanguage(QStringLiteral("en"));
    // The same list entry is asked again after the switch. A title stored when the list was made
    // would still be in the earlier language.
    EXPECT_EQ(all[1].title(), L(QStringLiteral("海浪")));
    EXPECT_NE(all[1].title(), QStringLiteral("海浪"));
}

// Tiles stand seven to a row, 68 high, with gaps of 10 across and 12 down. Twenty tiles need three
// rows: 3 * 68 + 2 * 12 = 228. At 760 wide a tile gets (760 - 60) / 7 = 100, so tile 19, in row 2
// and column 5, is at 5 * 110 = 550 and 2 * 80 = 160. At 700 the width stays the fraction 640 / 7
// and is not rounded.
TEST(EffectGrid, TileFramesAndContentHeight)
{
    EXPECT_DOUBLE_EQ(STrevelEffectButtonGrid::contentHeight(20), 228);
    EXPECT_DOUBLE_EQ(STrevelEffectButtonGrid::contentHeight(7), 68);
    EXPECT_DOUBLE_EQ(STrevelEffectButtonGrid::contentHeight(0), 0);
    struct Case {
        int k;
        double width;
        QRectF frame;
    };
    const Case cases[] = {
        {0, 760, {0, 0, 100, 68}},
        {6, 760, {660, 0, 100, 68}},
        {8, 760, {110, 80, 100, 68}},
        {19, 760, {550, 160, 100, 68}},
        {1, 700, {(640 / 7.0) + 10, 0, 640 / 7.0, 68}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(STrevelEffectButtonGrid::tileFrame(c.k, c.width), c.frame) << c.k << " at " << c.width;
}

// Without a width the gaps alone would make the tile width negative, (0 - 60) / 7, so
// layoutButtons() has to leave the tiles where they are. The first resize to a real width then
// places them without a further call.
TEST(EffectGrid, PlacesNothingUntilItHasAWidth)
{
    STrevelEffectButtonGrid grid;
    grid.resize(0, 300);
    grid.show();
    grid.layoutButtons();
    const QRect before = grid.buttons[19]->geometry();
    EXPECT_NE(before, QRect(550, 160, 100, 68));
    grid.resize(760, 300);
    EXPECT_EQ(grid.buttons[19]->geometry(), QRect(550, 160, 100, 68));
    EXPECT_EQ(grid.contentView->height(), 228);
}

// The grid paints nothing of its own between its tiles: they sit on the
// page's dark background.
TEST(EffectGrid, TheGapsBetweenTilesShowThePageBehind)
{
    // Painted dark as the lighting panel is: by the page itself, while its
    // children keep the application's (light) palette.
    QWidget page;
    // The style rule names this one widget. A rule without a selector would also reach the
    // children and blacken the grid itself, and the test could then not tell whether the page
    // shows through.
    page.setObjectName(QStringLiteral("darkPage"));
    // Makes the plain widget draw the background from its style sheet.
    page.setAttribute(Qt::WA_StyledBackground);
    page.setStyleSheet(QStringLiteral("QWidget#darkPage { background: black; }"));
    page.resize(760, 300);
    auto *grid = new STrevelEffectButtonGrid(&page);
    grid->setGeometry(0, 0, 760, 300);
    page.show();
    const QImage shot = page.grab().toImage();
    // The gap between the first two tiles of the first row (100 wide,
    // 10 apart), the gap between the first two rows, and under the last row.
    for (const QPoint &at : {QPoint(105, 30), QPoint(50, 74), QPoint(700, 280)}) {
        SCOPED_TRACE(testing::Message() << at.x() << "," << at.y());
        // The image is measured in device pixels, so the point is scaled first; at a ratio of 2,
        // (105, 30) is read at (210, 60).
        EXPECT_EQ(shot.pixelColor(at * shot.devicePixelRatio()), QColor(Qt::black));
    }
}

// At 228 high the three rows fit and there is nothing to scroll, so the flag stays off. At 100
// high the first layout goes to the top once and sets it. The later resize must leave the user's
// position alone: at 110 high the scroll range is 228 - 110 = 118, so 60 remains valid and any
// change would come from the grid.
TEST(EffectGrid, ScrollsToTheFirstRowOnlyOnItsFirstShortLayout)
{
    STrevelEffectButtonGrid tall;
    tall.resize(760, 228);
    tall.show();
    EXPECT_FALSE(tall.didInitialScroll);

    STrevelEffectButtonGrid grid;
    grid.resize(760, 100);
    grid.show();
    EXPECT_TRUE(grid.didInitialScroll);
    QScrollBar *bar = grid.scrollView->verticalScrollBar();
    EXPECT_EQ(bar->value(), 0);
    bar->setValue(60);
    grid.resize(760, 110);
    EXPECT_EQ(bar->value(), 60);
}

// The grid starts on tile 2 without reporting it. Choosing a tile reports every time, whether by
// click or through select(), and also when the tile is already chosen, so a user can send the same
// effect again.
TEST(EffectGrid, ClicksSelectAndReportEveryTime)
{
    STrevelEffectButtonGrid grid;
    std::vector<LEDThemeType> reported;
    grid.onEffectSelected = [&](const STrevelLightEffect &e) { reported.push_back(e.theme); };
    grid.resize(760, 228);
    grid.show();
    EXPECT_TRUE(reported.empty());
    EXPECT_EQ(grid.selectedIndex, 2);
    EXPECT_TRUE(grid.buttons[2]->isSelectedState);

    QTest::mouseClick(grid.buttons[5], Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(grid.buttons[5], Qt::LeftButton, {}, QPoint(10, 10));
    grid.select(0);
    EXPECT_EQ(reported, (std::vector<LEDThemeType>{LEDThemeType::windmill, LEDThemeType::windmill,
                                                   LEDThemeType::steadyOn}));
    EXPECT_EQ(grid.selectedIndex, 0);
    // Counting over the whole grid shows that choosing a tile also clears the one before it.
    int selected = 0;
    for (EffectModeButton *b : grid.buttons)
        selected += b->isSelectedState ? 1 : 0;
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(grid.buttons[0]->bgView->backgroundColor(), trevelHex("#00BCD4"));
    // The label's colour follows the state: black on the bright selected tile, white on the dark
    // ones. Tile 5 was selected a moment ago, so its white shows that the look is restored.
    EXPECT_EQ(textColor(grid.buttons[0]->label), QColor(Qt::black));
    EXPECT_EQ(textColor(grid.buttons[5]->label), QColor(Qt::white));
}

// The selected tile ignores the pointer, so its colour keeps marking the choice. Another tile goes
// from #2B2B2B to #3A3A3A and back when the pointer leaves.
TEST(EffectGrid, HoverLightensOnlyUnselectedTiles)
{
    STrevelEffectButtonGrid grid;
    grid.resize(760, 228);
    EffectModeButton *selected = grid.buttons[2];
    EffectModeButton *other = grid.buttons[3];
    enter(selected);
    EXPECT_EQ(selected->bgView->backgroundColor(), trevelHex("#00BCD4"));
    enter(other);
    EXPECT_EQ(other->bgView->backgroundColor(), trevelHex("#3A3A3A"));
    leave(other);
    EXPECT_EQ(other->bgView->backgroundColor(), trevelHex("#2B2B2B"));
}

// A missing picture leaves the icon view empty but must not cost the tile its title, which is then
// the one thing that identifies it.
TEST(EffectGrid, ATileWithoutItsImageStillShowsItsTitle)
{
    EffectModeButton tile(QStringLiteral("常亮"), QStringLiteral("no such image"), false);
    EXPECT_FALSE(tile.iconView->hasImage());
    EXPECT_EQ(tile.label->text(), QStringLiteral("常亮"));
}

// --- Toolbar, tab bar, swatches -------------------------------------------

TEST(LightToolbar, EachButtonCallsItsOwnCallback)
{
    STrevelLightToolbar bar;
    bar.resize(900, 32);
    bar.show();
    std::vector<std::string> calls;
    bar.onSingleKeyOffTap = [&] { calls.push_back("off"); };
    bar.onSelectWASDTap = [&] { calls.push_back("wasd"); };
    bar.onSelectAllTap = [&] { calls.push_back("all"); };
    bar.onInvertSelectionTap = [&] { calls.push_back("invert"); };
    bar.onCancelTap = [&] { calls.push_back("cancel"); };
    bar.onResetTap = [&] { calls.push_back("reset"); };
    // The array serves both checks below: the order of the clicks, which the callbacks must
    // repeat, and the order of the buttons from left to right.
    ToolbarButton *const order[] = {bar.singleKeyOffBtn, bar.selectWASDBtn, bar.selectAllBtn,
                                    bar.invertBtn,       bar.cancelBtn,     bar.resetBtn};
    for (ToolbarButton *b : order)
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(calls, (std::vector<std::string>{"off", "wasd", "all", "invert", "cancel", "reset"}));
    // Left to right, in that order.
    for (int i = 1; i < 6; ++i)
        EXPECT_LT(order[i - 1]->x(), order[i]->x());
    EXPECT_EQ(bar.selectWASDBtn->label->text(), QStringLiteral("Select WASD"));
}

// Callbacks are optional, so each widget has to cope with one that was not set. The swatch click
// still does its own work: swatch 2 becomes selected although nobody is told.
TEST(LightToolbar, ClicksWithoutCallbacksDoNothing)
{
    STrevelLightToolbar bar;
    bar.resize(900, 32);
    QTest::mouseClick(bar.resetBtn, Qt::LeftButton, {}, QPoint(5, 5));
    STrevelColorSwatchRow row;
    row.resize(400, 32);
    QTest::mouseClick(row.resetBtn, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(row.swatchButtons[2], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(row.selectedIndex, 2);
}

// Each tab takes an equal share of the width, and the indicator is inset by 12 on both sides. For
// 301 and two tabs the share is 150.5, so tab 1 starts at 150.5 + 12 = 162.5 and is 150.5 - 24 =
// 126.5 wide. No tabs gives an empty frame instead of a division by zero.
TEST(LightTabBar, IndicatorFrameFollowsTheSelectedTab)
{
    EXPECT_EQ(STrevelLightTabBar::indicatorFrame(200, 2, 0), QRectF(12, 0, 76, 3));
    EXPECT_EQ(STrevelLightTabBar::indicatorFrame(200, 2, 1), QRectF(112, 0, 76, 3));
    EXPECT_EQ(STrevelLightTabBar::indicatorFrame(301, 2, 1), QRectF(162.5, 0, 126.5, 3));
    EXPECT_EQ(STrevelLightTabBar::indicatorFrame(200, 0, 0), QRectF());
}

// As in the effect grid, the tab that is already selected reports again when clicked. The
// segmented control, by contrast, stays silent then.
TEST(LightTabBar, ClickingATabSelectsAndReportsAlsoTheSameOne)
{
    STrevelLightTabBar bar;
    bar.resize(200, 36);
    bar.show();
    std::vector<int> reported;
    bar.onTabSelected = [&](int i) { reported.push_back(i); };
    EXPECT_EQ(bar.tabs, (QStringList{QStringLiteral("Key backlight"), QStringLiteral("Decorative lights")}));
    EXPECT_TRUE(bar.tabButtons[0]->isSelectedState);
    // The frame's y of 0 is moved to the bottom of the bar here: 36 - 3 = 33.
    EXPECT_EQ(bar.indicator->geometry(), QRect(12, 33, 76, 3));

    QTest::mouseClick(bar.tabButtons[1], Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(bar.tabButtons[1], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(reported, (std::vector<int>{1, 1}));
    EXPECT_EQ(bar.selectedIndex, 1);
    EXPECT_FALSE(bar.tabButtons[0]->isSelectedState);
    EXPECT_EQ(textColor(bar.tabButtons[0]->label), trevelHex("#888888"));
    EXPECT_EQ(textColor(bar.tabButtons[1]->label), QColor(Qt::white));
    // Checks where the indicator is headed, in the terms of indicatorFrame() with y at 0, and not
    // the indicator's current geometry.
    EXPECT_EQ(bar.indicatorTarget(), QRectF(112, 0, 76, 3));
}

// At zero width the inset would make the indicator 0 - 24 wide, so such a layout is passed over
// and the last good place kept. At 400 the next layout counts again: 400 / 2 - 24 = 176.
TEST(LightTabBar, AZeroWidthLayoutLeavesTheIndicatorInPlace)
{
    STrevelLightTabBar bar;
    bar.resize(200, 36);
    bar.show();
    const QRect placed = bar.indicator->geometry();
    bar.resize(0, 36);
    EXPECT_EQ(bar.indicator->geometry(), placed);
    bar.resize(400, 36);
    EXPECT_EQ(bar.indicator->geometry(), QRect(12, 33, 176, 3));
}

struct SwatchCase {
    const char *name;
    int index;
    // Empty when selecting the swatch must not call the callback.
    std::optional<QColor> reported;
};

class SwatchSelect : public ::testing::TestWithParam<SwatchCase> {};

// Selecting a swatch with a report: the ring moves to it, the check mark
// follows (never on the firmware swatch) and its colour is reported.
TEST_P(SwatchSelect, RingCheckAndReportedColour)
{
    const SwatchCase &c = GetParam();
    STrevelColorSwatchRow row;
    row.resize(400, 32);
    std::vector<QColor> reported;
    row.onColorSelected = [&](const QColor &color) { reported.push_back(color); };
    // The second argument asks for the report; the ring and the check mark move in either case.
    row.select(c.index, true);
    EXPECT_EQ(row.selectedIndex, c.index) << c.name;
    for (int i = 0; i < row.swatchButtons.size(); ++i) {
        SwatchButton *s = row.swatchButtons[i];
        EXPECT_EQ(s->borderColor(), i == c.index ? trevelHex("#80D5FF") : QColor(Qt::transparent)) << c.name << i;
        // The row is never shown in this test, so isVisible() would be false throughout.
        // isVisibleTo() asks whether the mark would show if the row did.
        EXPECT_EQ(s->checkView->isVisibleTo(&row), i == c.index && i != 0) << c.name << i;
    }
    if (c.reported)
        EXPECT_EQ(reported, std::vector<QColor>{*c.reported}) << c.name;
    else
        EXPECT_TRUE(reported.empty()) << c.name;
}

// Swatch 0 is selected without reporting a colour. Swatch 1 has no single colour of its own and
// reports black, so whoever handles the report has to treat black as that choice.
INSTANTIATE_TEST_SUITE_P(Cases, SwatchSelect,
                         ::testing::Values(SwatchCase{"firmware", 0, std::nullopt},
                                           SwatchCase{"rainbow", 1, QColor(Qt::black)},
                                           SwatchCase{"red", 2, trevelHex("#FF3B30")},
                                           SwatchCase{"blue", 6, trevelHex("#007AFF")},
                                           SwatchCase{"white", 8, QColor(Qt::white)}));

// A click is narrower than select(): swatch 0 can be selected by code but ignores the mouse. The
// swatch already selected reports again, so the log holds blue and then the black of swatch 1.
TEST(ColorSwatchRow, ClicksAndHover)
{
    STrevelColorSwatchRow row;
    row.resize(400, 32);
    row.show();
    std::vector<QColor> reported;
    int resets = 0;
    row.onColorSelected = [&](const QColor &color) { reported.push_back(color); };
    row.onResetColorTap = [&] { ++resets; };
    // Blue starts selected, shown without a report.
    EXPECT_EQ(row.selectedIndex, 6);
    EXPECT_TRUE(row.swatchButtons[6]->checkView->isVisibleTo(&row));

    QTest::mouseClick(row.swatchButtons[0], Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(row.selectedIndex, 6);
    QTest::mouseClick(row.swatchButtons[6], Qt::LeftButton, {}, QPoint(5, 5));
    // Pressed, then dragged off before release: the press counts.
    QTest::mousePress(row.swatchButtons[1], Qt::LeftButton, {}, QPoint(5, 5));
    // The release is far outside the swatch and must not undo the choice. The toggle and the key
    // cap go the other way and drop a press released outside.
    QTest::mouseRelease(row.swatchButtons[1], Qt::LeftButton, {}, QPoint(300, 300));
    QTest::mouseClick(row.resetBtn, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(reported, (std::vector<QColor>{trevelHex("#007AFF"), QColor(Qt::black)}));
    EXPECT_EQ(resets, 1);

    SwatchButton *idle = row.swatchButtons[4];
    enter(idle);
    EXPECT_EQ(idle->borderColor(), trevelHex("#4A4A4A"));
    leave(idle);
    EXPECT_EQ(idle->borderColor(), QColor(Qt::transparent));
    SwatchButton *chosen = row.swatchButtons[1];
    enter(chosen);
    // The pointer's exit must bring back the selection ring. Clearing the border for every swatch
    // would leave the chosen one unmarked.
    leave(chosen);
    EXPECT_EQ(chosen->borderColor(), trevelHex("#80D5FF"));

    // Swatches 28 apart plus 10, the reset button 16 after the last.
    EXPECT_EQ(row.swatchButtons[8]->geometry(), QRect(8 * 38, 2, 28, 28));
    // The reset button starts at 304 + 28 + 16 = 348. In a row 32 high, 26 leaves 3 above it, as
    // 28 leaves 2 above a swatch, so both are centred.
    EXPECT_EQ(row.resetBtn->geometry(), QRect(8 * 38 + 28 + 16, 3, 26, 26));
}

// --- Toggle, key cap, direction -------------------------------------------

TEST(ToggleSwitch, ClicksReportTheNewStateCodeDoesNot)
{
    STrevelToggleSwitch toggle;
    toggle.resize(44, 24);
    toggle.show();
    std::vector<bool> reported;
    toggle.didToggle = [&](bool on) { reported.push_back(on); };
    // The switch starts off, so the first click reports true and the Space key then reports false.
    QTest::mouseClick(&toggle, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(toggle.trackView->backgroundColor(), trevelHex("#80D5FF"));
    // The knob keeps 2 from the edge on either side: 44 - 20 - 2 = 22 when on, 2 when off.
    EXPECT_EQ(toggle.knobView->geometry(), QRect(22, 2, 20, 20));
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_EQ(reported, (std::vector<bool>{true, false}));
    EXPECT_EQ(toggle.knobView->geometry(), QRect(2, 2, 20, 20));

    toggle.isOn = true;
    // Code sets the state and then asks for the new look. This path reports nothing, so showing a
    // stored setting does not come back as a user's change.
    toggle.updateAppearance();
    EXPECT_EQ(reported.size(), 2u);
    EXPECT_EQ(toggle.trackView->backgroundColor(), trevelHex("#80D5FF"));
    // Released outside the switch: no click.
    QTest::mousePress(&toggle, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(&toggle, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(reported.size(), 2u);
}

struct KeyLookCase {
    const char *name;
    bool selected;
    bool turnedOff;
    const char *background;
    const char *border;
    // False when the cap shows its icon in place of the label.
    bool labelShown;
};

class KeyCapLook : public ::testing::TestWithParam<KeyLookCase> {};

TEST_P(KeyCapLook, TurnedOffWinsOverSelected)
{
    const KeyLookCase &c = GetParam();
    QWidget host;
    auto *key = new STrevelKeyboardKey(&host);
    key->setGeometry(0, 0, 36, 28);
    key->label->setText(QStringLiteral("W"));
    key->isSelected = c.selected;
    key->isTurnedOff = c.turnedOff;
    // The flags are set first and the look is worked out from both at once. Turned off is decided
    // before selected, so a cap with both flags looks exactly like one that is just off.
    key->updateAppearance();
    EXPECT_EQ(key->backgroundColor(), trevelHex(c.background)) << c.name;
    EXPECT_EQ(key->borderColor(), trevelHex(c.border)) << c.name;
    // The host is never shown, so visibility is asked relative to it. Label and icon exclude each
    // other, which is why the next check is the exact opposite.
    EXPECT_EQ(key->label->isVisibleTo(&host), c.labelShown) << c.name;
    EXPECT_EQ(key->iconView->isVisibleTo(&host), !c.labelShown) << c.name;
    if (c.labelShown) // the title stays readable on every look
        EXPECT_GE(contrastRatio(textColor(key->label), trevelHex(c.background)), 4.5) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyCapLook,
                         ::testing::Values(KeyLookCase{"normal", false, false, "#2B2B2B", "#555555", true},
                                           KeyLookCase{"selected", true, false, "#00BCD4", "#00BCD4", true},
                                           KeyLookCase{"off", false, true, "#1A1A1A", "#333333", false},
                                           KeyLookCase{"selected and off", true, true, "#1A1A1A", "#333333", false}));

// keyLabel names the key but is not drawn by itself; the owner puts the visible text into the
// label. A click, likewise, just calls onClick and leaves isSelected alone, because the owner
// decides what a click means. The lighting page relies on this, as the same click selects in one
// mode and marks in the other.
TEST(KeyCap, ShowsOnlyTheLabelTextItsOwnerSetsAndNeverChangesItself)
{
    STrevelKeyboardKey key;
    key.resize(36, 28);
    key.show();
    key.keyLabel = QStringLiteral("W");
    key.updateAppearance();
    EXPECT_TRUE(key.label->text().isEmpty());
    EXPECT_EQ(key.borderColor(), trevelHex("#555555"));

    int clicks = 0;
    key.onClick = [&] { ++clicks; };
    QTest::mouseClick(&key, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::keyClick(&key, Qt::Key_Return);
    QTest::mousePress(&key, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&key, Qt::LeftButton, {}, QPoint(100, 100));
    // The mouse click and the Return key count; the press released outside the cap does not.
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(key.isSelected);
}

// The pair starts with up selected, so clicking up first changes nothing and stays silent. Down
// then reports false once, its second click nothing, and up reports true. The two buttons are 40
// wide with 6 between them, which puts the second at 46.
TEST(DirectionButtons, OnlyTheOtherArrowReportsAndSwapsTheLooks)
{
    STrevelDirectionButtons pair;
    pair.resize(88, 32);
    pair.show();
    std::vector<bool> reported;
    pair.onDirectionChanged = [&](bool up) { reported.push_back(up); };
    EXPECT_EQ(pair.upBtn->geometry(), QRect(0, 0, 40, 32));
    EXPECT_EQ(pair.downBtn->geometry(), QRect(46, 0, 40, 32));

    QTest::mouseClick(pair.upBtn, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_TRUE(reported.empty());
    QTest::mouseClick(pair.downBtn, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseClick(pair.downBtn, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(reported, std::vector<bool>{false});
    EXPECT_FALSE(pair.isUpSelected);
    EXPECT_TRUE(pair.downBtn->isSelectedState);
    EXPECT_EQ(pair.downBtn->iconView->tintColor(), QColor(Qt::white));
    EXPECT_EQ(pair.upBtn->iconView->tintColor(), trevelHex("#888888"));
    QTest::mouseClick(pair.upBtn, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(reported, (std::vector<bool>{false, true}));
}

// Every text colour on the dark lighting widgets reads at 4.5:1 or better.
TEST(LightWidgets, TextsReadOnTheirBackgrounds)
{
    STrevelLightTabBar bar;
    STrevelEffectButtonGrid grid;
    STrevelColorPickerSliders picker;
    // The widgets are used as constructed, when tab 0 and tile 2 are selected, so the other
    // entries give the unselected looks. The hovered tile pairs the plain text colour with the
    // #3A3A3A that hovering gives, since hover lightens the tile but leaves its text as it was.
    const std::tuple<const char *, QColor, QColor> pairs[] = {
        {"unselected tab", textColor(bar.tabButtons[1]->label), trevelHex("#1E1E1E")},
        {"selected tab", textColor(bar.tabButtons[0]->label), trevelHex("#3A3A3A")},
        {"selected tile", textColor(grid.buttons[2]->label), *grid.buttons[2]->bgView->backgroundColor()},
        {"tile", textColor(grid.buttons[0]->label), *grid.buttons[0]->bgView->backgroundColor()},
        {"hovered tile", textColor(grid.buttons[0]->label), trevelHex("#3A3A3A")},
        {"picker label", textColor(picker.hueLabel), trevelHex("#1B1B1B")},
    };
    for (const auto &[name, fg, bg] : pairs)
        EXPECT_GE(contrastRatio(fg, bg), 4.5) << name;
}

} // namespace

// The mouse pages' shared widgets: the key views, the key layout around
// the picture (the Pavlin Mirel's seven buttons and a three-button
// declaration), the function tab bar, the sliders and the panels' cells,
// as tables.

#include "models/mouse/MouseCellViews.h"
#include "models/mouse/MouseFunctionTopView.h"
#include "models/mouse/MouseKeyLayout.h"
#include "models/mouse/MouseKeyViews.h"
#include "models/mouse/MouseSliders.h"

#include "kit/ColorUtils.h"

#include <QCoreApplication>
#include <QEnterEvent>
#include "kit/FunctionBtnView.h"
#include "kit/KCustomButton.h"
#include "kit/LineViews.h"

#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTest>

#include "kit/KSelectButtons.h"
#include "kit/SwitchRows.h"

#include <gtest/gtest.h>

namespace {

// Runs pending events once. Tests call it after a change that is delivered through the event loop,
// such as a title set by updateTitle or by a layout, and before reading the result.
void settle() { QCoreApplication::processEvents(); }

// A container 1000 x 560 with a 188 x 370 picture whose centre is 116 right
// of the container's.
struct KeyStage {
    // The stage owns the container by value, and the picture is its child, so the picture and any
    // keys and lines laid out in it go when the stage does. A manager declared after the stage is
    // destroyed before it.
    QWidget container;
    QWidget *picture;
    KeyStage()
    {
        container.resize(1000, 560);
        picture = new QWidget(&container);
        // 500 is the container's middle and 94 half the picture's width, so the picture spans x
        // 522 to 710 and its centre is at 616. The column positions checked below follow from
        // these two edges.
        picture->setGeometry(500 + 116 - 94, 64, 188, 370);
    }
    QRectF frame() const { return QRectF(container.rect()); }
    // Counts direct children by class name. inherits() also accepts subclasses, and widgets nested
    // deeper are not seen.
    int count(const char *cls) const
    {
        int n = 0;
        for (QObject *o : container.children())
            n += o->inherits(cls) ? 1 : 0;
        return n;
    }
};

// One label per key position, so the tests that use this list never meet the case of a key without
// a label.
const QStringList kSevenLabels{"A", "B", "C", "D", "E", "F", "G"};

// Checks where a position lands for either hand. Positions 0 and 1 swap columns with the hand, and
// position 5 also moves to the other side, while the tops stay the same.
TEST(MouseKeyLayoutTest, ColumnsTopsAndWidthsFollowTheHand)
{
    struct Case {
        HandMode hand;
        int position;
        bool rightColumn;
        int top;
    };
    // The tops go down in steps of 56: 67, 123, 179. Positions 0 and 1 share the first row, one in
    // each column.
    const Case cases[] = {
        {HandMode::rightHand, 0, false, 67}, {HandMode::leftHand, 0, true, 67},
        {HandMode::rightHand, 1, true, 67},  {HandMode::leftHand, 1, false, 67},
        {HandMode::rightHand, 2, false, 123}, {HandMode::rightHand, 3, false, 179},
        {HandMode::rightHand, 5, true, 179},  {HandMode::leftHand, 5, false, 179},
    };
    for (const Case &c : cases) {
        KeyStage stage;
        MouseKeyLayoutManager m;
        // A new stage and manager for each row, so that the positions come from this one layout
        // and not from moving an earlier one.
        m.layoutKeys(&stage.container, stage.frame(), stage.picture, c.hand, kSevenLabels, false);
        // value() gives a null pointer when the list is too short, which the assertion below turns
        // into a test failure instead of an out-of-range access.
        MouseBtnView *key = m.mouseKeyViews.value(c.position);
        ASSERT_TRUE(key);
        EXPECT_EQ(key->y(), c.top) << c.position;
        EXPECT_EQ(key->height(), 30);
        const QRect pic = stage.picture->geometry();
        // QRect::right() is the last pixel inside, so 1 is added to reach the edge: 522 + 188 =
        // 710, and a right-column key starts at 710 + 120 = 830. A left-column key is tied by its
        // other side and ends at 522 - 120 = 402, however wide its title makes it.
        if (c.rightColumn)
            EXPECT_EQ(key->x(), pic.right() + 1 + 120) << int(c.hand) << c.position;
        else
            EXPECT_EQ(key->x() + key->width(), pic.left() - 120) << int(c.hand) << c.position;
        // The line starts at the key's vertical middle.
        EXPECT_EQ(m.mouseLineViews[c.position]->kstart.y(), key->y() + 15);
    }
}

// Beside a picture narrower than the one the column gap is measured for (a
// mouse drawn smaller on a short window), the keys still keep clear of
// their lines' outer dots instead of lying on them.
TEST(MouseKeyLayoutTest, KeysKeepClearOfTheirLinesBesideANarrowPicture)
{
    for (HandMode hand : {HandMode::rightHand, HandMode::leftHand}) {
        KeyStage stage;
        // Same centre as the usual picture but only 120 wide: it spans x 556 to 676, which brings
        // both edges 34 pixels closer to the middle.
        stage.picture->setGeometry(500 + 116 - 60, 64, 120, 236);
        MouseKeyLayoutManager m;
        m.layoutKeys(&stage.container, stage.frame(), stage.picture, hand, kSevenLabels, false);
        for (int p = 0; p < m.mouseKeyViews.size(); ++p) {
            const QRect key = m.mouseKeyViews[p]->geometry();
            const double dot = m.mouseLineViews[p]->kstart.x();
            // The side is read from the geometry, not from the hand. A key lying on its dot starts
            // at or left of it and ends beyond it, so it counts as a left key with negative room,
            // and the check below fails as it should.
            const bool right = key.x() > dot;
            const double room = right ? key.x() - dot : dot - (key.x() + key.width());
            // Key positions are whole pixels while the dot's x is a double, so one pixel of
            // tolerance is left for rounding.
            EXPECT_GE(room, MouseKeyLayoutManager::dotClearance - 1) << int(hand) << " key " << p;
        }
    }
}

// Gives five labels to a seven-key layout, so the last two positions show what happens without a
// label: the key is still created, with no width and no title, and its line is kept.
TEST(MouseKeyLayoutTest, LabelsSetWidthAndTitle)
{
    KeyStage stage;
    MouseKeyLayoutManager m;
    const QString wide(40, QLatin1Char('W'));
    m.layoutKeys(&stage.container, stage.frame(), stage.picture, HandMode::rightHand,
                 {"A", "B", "C", "D", wide}, false);
    // Titles arrive through the event loop, so they can be compared only after it has turned. The
    // widths need to be right as well, so both are read from here on.
    settle();
    ASSERT_EQ(m.mouseKeyViews.size(), 7);
    // A key's width is its measured title plus 20, so the expected value comes from the same
    // measuring function and does not depend on the font installed.
    EXPECT_EQ(m.mouseKeyViews[0]->width(), mouseKeyTitleWidth("A") + 20);
    EXPECT_EQ(m.mouseKeyViews[4]->width(), 150) << "a wide title is held to 150";
    for (int p : {5, 6}) {
        EXPECT_EQ(m.mouseKeyViews[p]->width(), 0) << "no label, no width";
        EXPECT_TRUE(m.mouseKeyViews[p]->title().isEmpty());
        EXPECT_EQ(m.mouseLineViews[p]->linePoints().size(), 2) << "the line is drawn all the same";
    }
    EXPECT_EQ(m.mouseKeyViews[3]->title(), "D");
    // A left-column key keeps its right edge when its width changes.
    MouseBtnView *left = m.mouseKeyViews[0];
    // The right edge is noted before the change. For it to hold, updateWidth must move x by as
    // much as the width changes, otherwise the key would grow towards its line or shrink away from
    // it.
    const int edge = left->x() + left->width();
    left->updateWidth(100);
    EXPECT_EQ(left->x() + left->width(), edge);
}

// Outside macro mode only position 0 is inert. In macro mode positions 0 to 2 are inert and 3 to 6
// take clicks, so position 0 never does.
TEST(MouseKeyLayoutTest, WhichKeysTakeClicks)
{
    for (bool macroMode : {false, true}) {
        KeyStage stage;
        MouseKeyLayoutManager m;
        m.layoutKeys(&stage.container, stage.frame(), stage.picture, HandMode::rightHand, kSevenLabels, macroMode);
        for (int p = 0; p < 7; ++p)
            EXPECT_EQ(m.mouseKeyViews[p]->isInteractionEnabled, macroMode ? p >= 3 : p != 0)
                << macroMode << " " << p;
    }
}

// Lays out the same container twice with one manager, as happens when the hand changes. The second
// layout must take the place of the first, both in the manager's lists and among the container's
// children.
TEST(MouseKeyLayoutTest, ALayoutReplacesThePreviousOne)
{
    KeyStage stage;
    MouseKeyLayoutManager m;
    int hooked = 0;
    // The hook runs once for each key and line pair, in both layouts: 2 x 7 = 14.
    for (HandMode hand : {HandMode::rightHand, HandMode::leftHand})
        m.layoutKeys(&stage.container, stage.frame(), stage.picture, hand, kSevenLabels, false,
                     [&](MouseBtnView *, KMouseLineView *) { ++hooked; });
    EXPECT_EQ(hooked, 14);
    // No events are processed between the layouts and this count, so the first set must already
    // have left the container. Widgets merely waiting for a deferred delete would still be counted
    // and give 14.
    EXPECT_EQ(stage.count("MouseBtnView"), 7);
    EXPECT_EQ(stage.count("KMouseLineView"), 7);
    EXPECT_EQ(m.mouseKeyViews.size(), 7);
    EXPECT_EQ(m.mouseLineViews.size(), 7);
    for (int p = 0; p < 7; ++p) {
        // A key's index in the list equals its position, and its type is the entry at that index
        // in mouseAllKeyTypes(). Callers can therefore index the lists by position.
        EXPECT_EQ(m.mouseKeyViews[p]->position, p);
        EXPECT_EQ(m.mouseKeyViews[p]->type, mouseAllKeyTypes()[std::size_t(p)]);
        EXPECT_EQ(m.mouseLineViews[p]->kend.x(), 0) << "no bend: two points";
        // A line widget covers the whole container, so its points are in the container's
        // coordinates and can be compared directly with key positions.
        EXPECT_EQ(m.mouseLineViews[p]->geometry(), stage.container.rect());
    }
}

// A three-button mouse declared, not copied: its own table, its lines left
// to its page.
TEST(MouseKeyLayoutTest, AThreeButtonDeclaration)
{
    // The declaration carries what differs between mice: the number of buttons, a function that
    // places each one, and whether the manager gives the lines their geometry.
    MouseKeyLayoutDeclaration three;
    three.buttonCount = 3;
    // Answers for one hand and one position. For the left hand the right-column flags become
    // {true, false, false}, so positions 0 and 1 trade sides while position 2 stays on the left.
    // The arrays hold three entries, so position must stay below buttonCount.
    three.spot = [](HandMode hand, int position) {
        const bool left = hand == HandMode::leftHand;
        const int rows[] = {18, 18, 57};
        const double runs[] = {148, 148, 194};
        const bool right[] = {left, !left, false};
        return MouseKeySpot{rows[position], QPointF(runs[position], rows[position]), {}, right[position],
                            mouseAllKeyTypes()[std::size_t(position)]};
    };
    // With this off the manager still creates the lines and sets their points but leaves their
    // geometry empty, as checked further down.
    three.framedLines = false;
    KeyStage stage;
    MouseKeyLayoutManager m(three);
    // Left hand and macro mode together: the first shows the swapped columns, the second shows
    // that positions below 3 are inert even when there are no others.
    m.layoutKeys(&stage.container, stage.frame(), stage.picture, HandMode::leftHand, {"L", "R", "M"}, true);
    ASSERT_EQ(m.mouseKeyViews.size(), 3);
    EXPECT_EQ(m.mouseKeyViews[0]->x(), stage.picture->geometry().right() + 1 + 120) << "left hand: primary on the right";
    // A row is measured from the picture's top to the key's middle: 64 + 57 = 121, less half the
    // key's height of 30, gives 106.
    EXPECT_EQ(m.mouseKeyViews[2]->y(), 106);
    for (MouseBtnView *k : m.mouseKeyViews)
        EXPECT_FALSE(k->isInteractionEnabled) << "macro mode offers no button of three";
    EXPECT_TRUE(m.mouseLineViews[0]->geometry().isEmpty()) << "the page places these lines";
    // The container's middle. Position 1 is in the left column for the left hand, so its key ends
    // at 402 and its line starts at 500 - 78 = 422, which is 20 clear of the key. It then runs 148
    // to the right, ending at x 570, at the height 64 + 18 = 82.
    const double c = 500;
    EXPECT_EQ(m.mouseLineViews[1]->kstart, QPointF(c - 78, 18 + 64));
    EXPECT_EQ(m.mouseLineViews[1]->kcenter, QPointF(c - 78 + 148, 18 + 64));
}

// Takes one key through its states in order. The steps build on each other: the click count and
// the selection left by one part are the starting point of the next.
TEST(MouseBtnViewTest, ClicksSelectionAndLooks)
{
    const QColor blue = colorFromHexString(QStringLiteral("#296785"));
    MouseBtnView key;
    key.resize(80, 30);
    int clicks = 0;
    bool selectedWhenTold = false;
    // The handler stores the selection it sees while it runs, which tells apart a key that changes
    // first and reports afterwards from one that does it the other way round.
    key.clickHandle = [&] {
        ++clicks;
        selectedWhenTold = key.isSelec;
    };
    QTest::mouseClick(&key, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(selectedWhenTold) << "selected before it is reported";
    EXPECT_EQ(key.background(), blue);
    // Space works like a click, so the second activation takes the selection back and the fill
    // becomes transparent again.
    QTest::keyClick(&key, Qt::Key_Space);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(key.isSelec);
    EXPECT_EQ(key.background(), QColor(Qt::transparent));

    // isCurrentSelec is a plain field that controls the border, apart from isSelec and its fill.
    // Writing it changes nothing on screen by itself, so refreshAppearance() has to follow.
    key.isCurrentSelec = true;
    key.refreshAppearance();
    EXPECT_EQ(key.borderWidth(), 1);
    key.isCurrentSelec = false;
    key.refreshAppearance();
    EXPECT_EQ(key.borderWidth(), 0);

    // updateTitle() takes effect later and applyTitle() at once. Code that reads the title or
    // measures the key straight after a change needs the second one.
    key.updateTitle("Later");
    EXPECT_TRUE(key.title().isEmpty()) << "a title lands once the event loop turns";
    settle();
    EXPECT_EQ(key.title(), "Later");
    key.applyTitle("Now");
    EXPECT_EQ(key.title(), "Now");

    // Inert: no clicks, and the grey look whatever the flags say.
    key.isInteractionEnabled = false;
    // The flag is again a plain field, and this call brings the look in line with it. The grey is
    // stored once the events have run, to be compared after the selection changes.
    key.applyInteractionState();
    settle();
    const QColor grey = key.background();
    EXPECT_LT(grey.alphaF(), 0.5);
    QTest::mouseClick(&key, Qt::LeftButton);
    EXPECT_EQ(clicks, 2);
    EXPECT_FALSE(key.isSelec);
    // Being inert blocks the user's input but not the code's: setSelected() still changes isSelec,
    // while the fill stays grey.
    key.setSelected(true);
    EXPECT_TRUE(key.isSelec);
    EXPECT_EQ(key.background(), grey);
    EXPECT_EQ(key.titleColor().alpha(), 133);
}

// An item flips with each click, so odd clicks leave it selected and even ones do not. Both
// colours are checked each time, since fill and text must change together to stay readable.
TEST(MouseBtnViewTest, TextItemToggles)
{
    KMouseBtnView item;
    item.resize(80, 30);
    item.show();
    int clicks = 0;
    item.clickHandle = [&] { ++clicks; };
    for (int i = 1; i <= 3; ++i) {
        QTest::mouseClick(item.btn, Qt::LeftButton);
        EXPECT_EQ(clicks, i);
        EXPECT_EQ(item.isSelec, i % 2 == 1);
        EXPECT_EQ(item.btn->appliedBackground(),
                  i % 2 ? colorFromHexString(QStringLiteral("#296785")) : QColor(Qt::transparent));
        EXPECT_EQ(item.btn->appliedTextColor(), i % 2 ? QColor(Qt::white) : QColor(0x7F, 0x7F, 0x7F));
    }
    // Hovered, the title turns dark on the light fill and back when left.
    QTest::mouseClick(item.btn, Qt::LeftButton); // not selected
    // The enter event is sent to the item itself, not to its inner button, so the test does not
    // depend on where the real pointer is. The item passes the hover look on to the button.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&item, &enter);
    // 4.5 is the contrast ratio that the WCAG asks for normal text. Checking the ratio instead of
    // fixed colours lets the hover colours change as long as the title can be read.
    EXPECT_GE(contrastRatio(item.btn->appliedTextColor(), item.btn->appliedBackground()), 4.5);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&item, &leave);
    EXPECT_EQ(item.btn->appliedTextColor(), QColor(0x7F, 0x7F, 0x7F));
}

// Covers the bar's starting state, what clicks report, and a bar built with fewer tabs. The first
// tab is selected from the start, without a click.
TEST(MouseFunctionTopViewTest, TabsSelectionAndReports)
{
    MouseFunctionTopView bar;
    ASSERT_EQ(bar.btnArr.size(), 4);
    const QList<FunctionType> order = mouseFunctionTabs();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(FunctionType(bar.btnArr[i]->type), order[i]);
        // Tabs are 98 wide and placed 114 apart, which leaves gaps of 16. The third one, for
        // example, starts at x 228.
        EXPECT_EQ(bar.btnArr[i]->geometry(), QRect(i * 114, 0, 98, 86));
        EXPECT_EQ(bar.btnArr[i]->isSelec(), i == 0);
    }
    EXPECT_EQ(bar.btnArr[0]->shownImage(), "Mapping_Mouse_high") << "a mouse, not a gamepad";
    QList<FunctionType> told;
    bar.selecHandle = [&](FunctionType t) { told << t; };
    // The same tab is clicked twice and must be reported twice: a click on the tab already
    // selected is not swallowed.
    bar.btnArr[2]->click();
    bar.btnArr[2]->click();
    EXPECT_EQ(told, (QList<FunctionType>{FunctionType::mouseProperty, FunctionType::mouseProperty}));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bar.btnArr[i]->isSelec(), i == 2);
    // The handler is optional. Calling an empty std::function would throw, so the bar has to test
    // it first, and the selection must move all the same.
    bar.selecHandle = nullptr;
    bar.btnArr[1]->click();
    EXPECT_EQ(bar.selectedType(), FunctionType::mouseInsensitive) << "the selection moves without a handler";
    // A wider bar painted again must still hold four tabs, so neither step may build the tabs a
    // second time.
    bar.resize(900, 86);
    bar.repaint();
    EXPECT_EQ(bar.findChildren<FunctionBtnView *>().size(), 4);

    // The bar shows just the tabs it is given. Leaving off the last one gives a bar without the
    // macro tab.
    MouseFunctionTopView three(mouseFunctionTabs().mid(0, 3));
    ASSERT_EQ(three.btnArr.size(), 3);
    for (FunctionBtnView *t : three.btnArr)
        EXPECT_NE(FunctionType(t->type), FunctionType::mouseMacro);
}

// Checks the mapping from knob position to DPI on two scales, then that a key press reports while
// a value set from code does not.
TEST(MouseSlidersTest, DpiSliderReportsThroughItsScale)
{
    // Seven stops divide the travel into six equal parts, however far apart their DPI values are.
    // On this scale 5/6 of the travel is therefore the sixth stop, 8000.
    const MousePageRules::DpiScale twelve{{50, 1000, 2000, 3000, 4000, 8000, 12000}};
    struct Case {
        bool tamsk;
        double position;
        int dpi;
    };
    // Between stops the DPI is linear and rounded to 50. Position 0.1 is 0.6 of the first part: 50
    // + 0.6 x 950 = 620, shown as 600. Position 0.105 gives 648.5, shown as 650. On the default
    // scale 0.7 is 0.2 of the way from 4000 to 15000, which is 6200.
    const Case cases[] = {
        {false, 0.0, 50},     {false, 1.0, 26000},  {false, 2.0 / 3, 4000}, {false, 1.0 / 6, 1000},
        {false, 0.1, 600},    {false, 0.105, 650},  {false, 0.7, 6200},     {false, 5.0 / 6, 15000},
        {true, 1.0, 12000},   {true, 5.0 / 6, 8000}, {true, 0.1, 600},      {true, 2.0 / 3, 4000},
    };
    for (const Case &c : cases) {
        KMouseSlider s(nullptr, c.tamsk ? twelve : MousePageRules::mouseDpiScale());
        s.resize(600, 56);
        QList<double> told;
        s.onValueChanged = [&](double d) { told << d; };
        s.setDoubleValue(c.position);
        // Loading a stored value must stay silent, or showing a setting would look like the user
        // changing it.
        EXPECT_TRUE(told.isEmpty()) << "a value set is not reported";
        EXPECT_EQ(s.dpiAt(c.position), c.dpi) << c.tamsk << " " << c.position;
        // A step to the right reports the next 50 up, within the scale.
        QTest::keyClick(&s, Qt::Key_Right);
        ASSERT_EQ(told.size(), 1);
        // At the end of the scale the key press still reports once, with the maximum itself: 12000
        // stays 12000 instead of becoming 12050.
        EXPECT_EQ(int(told.last()), std::min(c.dpi + 50, s.scale.max())) << c.tamsk << " " << c.position;
    }
    KMouseSlider s;
    s.resize(600, 56);
    s.show();
    s.showDpi(30000);
    EXPECT_DOUBLE_EQ(s.doubleValue(), 1.0) << "a DPI past the scale sits at its end";
    (void)s.grab();
    // There is one mark per stop of the scale, and the outer two sit exactly on the ends of the
    // knob's travel.
    const QList<double> marks = s.markPositions();
    ASSERT_EQ(marks.size(), 7);
    EXPECT_EQ(marks.first(), s.travelRect().left());
    EXPECT_EQ(marks.last(), s.travelRect().right());
    // One colour: the knob takes it wherever it stands.
    s.applyMouseLook();
    // The knob is moved off the end and the slider is painted again before its colour is read, so
    // a colour that depended on the position would show up here.
    s.setDoubleValue(0.3);
    (void)s.grab();
    EXPECT_EQ(s.knobColor, colorFromHexString(QStringLiteral("#7D7D7D")));
}

// Fifteen steps, numbered 0 to 14, share 140 pixels of travel, so one step is 10 pixels.
// Positions, dragging, ticks and keys are all checked against that.
TEST(MouseSlidersTest, SegmentedSliderSnapsToWholeSteps)
{
    CustomSpeedSliderView row(nullptr);
    row.resize(150, 76);
    row.show();
    KCustomSlider *s = row.slider;
    ASSERT_EQ(s->travelRect().width(), 140);
    // x counts from the start of the travel. 34 is 3.4 steps and rounds to 3, 35 is 3.5 and rounds
    // up to 4, and points outside the travel are held to the first or last step.
    const struct { double x; int step; } steps[] = {{34, 3}, {35, 4}, {-20, 0}, {200, 14}, {0, 0}, {140, 14}};
    for (const auto &c : steps)
        EXPECT_EQ(s->stepAt(c.x), c.step) << c.x;
    QList<double> told;
    row.onValueChanged = [&](double v) { told << v; };
    const QPoint y(0, s->height() / 2);
    // Mouse positions are in the slider's own coordinates, so knobMargin is added to reach the
    // travel. The press at 34 gives step 3, the move to 36 gives 4 and the one to 95 gives 10. The
    // release at the same place adds no report.
    QTest::mousePress(s, Qt::LeftButton, {}, QPoint(KCustomSlider::knobMargin + 34, y.y()));
    QTest::mouseMove(s, QPoint(KCustomSlider::knobMargin + 36, y.y()));
    QTest::mouseMove(s, QPoint(KCustomSlider::knobMargin + 95, y.y()));
    QTest::mouseRelease(s, Qt::LeftButton, {}, QPoint(KCustomSlider::knobMargin + 95, y.y()));
    EXPECT_EQ(told, (QList<double>{3, 4, 10})) << "each new step once, a whole number";
    EXPECT_EQ(s->doubleValue(), 10.0);

    row.setStep(9);
    EXPECT_EQ(told.size(), 3) << "a step shown is not reported";
    // Ticks are filled up to and including the one under the knob, so step 9 fills ten of the
    // fifteen.
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(s->tickFilled(i), i <= 9) << i;
    EXPECT_EQ(s->knobRect().center().x(), KCustomSlider::knobMargin + 9 * 10.0);
    // End jumps to the last step and is reported like a drag, unlike setStep() above.
    QTest::keyClick(s, Qt::Key_End);
    EXPECT_EQ(told.last(), 14);

    // Steps count from 0, so eleven of them end at 10.
    CustomSpeedSliderView eleven(nullptr, 11);
    EXPECT_EQ(eleven.slider->maxValue(), 10) << "another count of steps is a declaration";
}

// The cell inverts its own selection before it calls the handler, so a handler can read isSelec as
// the new state. Whoever wants one choice out of several has to clear the other cells itself.
TEST(MouseCellViewsTest, NumViewInvertsThenReports)
{
    const QColor blue = colorFromHexString(QStringLiteral("#296785"));
    const QColor grey = colorFromHexString(QStringLiteral("#444444"));
    MouseNumView cell;
    cell.resize(130, 36);
    cell.setText(QStringLiteral("500"));
    EXPECT_EQ(cell.accessibleName(), "500");
    EXPECT_EQ(cell.pillColor(), grey);
    QList<bool> told;
    cell.clickHandler = [&] { told << cell.isSelec; };
    // Four inputs but three reports: left click, Space and Return each invert the cell, and the
    // right click leaves it alone.
    QTest::mouseClick(&cell, Qt::LeftButton);
    QTest::keyClick(&cell, Qt::Key_Space);
    QTest::keyClick(&cell, Qt::Key_Return);
    QTest::mouseClick(&cell, Qt::RightButton);
    EXPECT_EQ(told, (QList<bool>{true, false, true})) << "inverted before each report; a right press is none";
    EXPECT_EQ(cell.pillColor(), blue);
    // Three inversions have left the cell selected, so this call has a real change to make and the
    // pill must turn grey again.
    cell.setSelected(false);
    EXPECT_EQ(cell.pillColor(), grey);

    // The pointer over it frames it, whatever its selection.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // Sent directly so that the result does not depend on the real pointer. The frame must also go
    // away on leaving, since it marks the hover and not the selection.
    QCoreApplication::sendEvent(&cell, &enter);
    EXPECT_EQ(cell.frameWidth(), 1);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&cell, &leave);
    EXPECT_EQ(cell.frameWidth(), 0);
}

TEST(MouseCellViewsTest, TriangleViewPointsDown)
{
    TriangleView t;
    EXPECT_EQ(t.color, QColor(Qt::red));
    t.resize(12, 10);
    t.color = QColor(0, 255, 0);
    // An image created with a size has undefined contents, so it is filled with transparency
    // before drawing. Otherwise the alpha checks below would read leftover memory.
    QImage img(t.size(), QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves out the widget's background, so pixels
    // outside the triangle keep an alpha of 0.
    t.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    // Full along the top, narrowing to the middle of the bottom edge.
    EXPECT_EQ(img.pixelColor(1, 0), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(10, 0), QColor(0, 255, 0));
    // Halfway down, the 12-pixel top edge has shrunk to about 6 pixels around the middle, so x 6
    // is covered and x 1 is not. By row 8 both sides are clear.
    EXPECT_EQ(img.pixelColor(6, 5), QColor(0, 255, 0));
    EXPECT_EQ(img.pixelColor(1, 5).alpha(), 0);
    EXPECT_EQ(img.pixelColor(1, 8).alpha(), 0);
    EXPECT_EQ(img.pixelColor(10, 8).alpha(), 0);
}

// Types text key by key, because the field corrects itself after each change and not just at the
// end.
TEST(MouseCellViewsTest, InputButtonKeepsALeadingNumberAndTellsEachEdit)
{
    // 26000 is the upper limit, and eleven nines must be held to it too although they exceed a
    // 32-bit integer. Letters and the minus sign are dropped and typing goes on behind them, so
    // 12a3 becomes 123. Leading zeros go, and a text without digits becomes 0.
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {{"30000", "26000"}, {"12a", "12"}, {"12a3", "123"}, {"007", "7"},
                 {"abc", "0"},       {"-5", "5"},   {"1234", "1234"}, {"99999999999", "26000"}};
    for (const auto &c : cases) {
        KInputButton field;
        int edits = 0;
        field.handlerInputComplete = [&] { ++edits; };
        QTest::keyClicks(field.inputField, QString::fromLatin1(c.typed));
        EXPECT_EQ(field.text(), QString::fromLatin1(c.shown)) << c.typed;
        // A key whose character is dropped still counts as an edit, so abc is told three times
        // although the field shows 0. A handler must expect calls with an unchanged number.
        EXPECT_EQ(edits, int(qstrlen(c.typed))) << "once per change: " << c.typed;
    }
    KInputButton field;
    field.setText(QStringLiteral("5"));
    // End puts the cursor behind the digit, so that Backspace has something to delete wherever
    // setText() left the cursor.
    QTest::keyClick(field.inputField, Qt::Key_End);
    QTest::keyClick(field.inputField, Qt::Key_Backspace);
    EXPECT_EQ(field.text(), "0") << "the field never ends empty";

    QList<bool> enters;
    // Return and the keypad's Enter each report true. Escape and Tab report nothing, so leaving
    // the field by Tab is not taken as a confirmation.
    field.clickEnterKey = [&](bool on) { enters << on; };
    QTest::keyClick(field.inputField, Qt::Key_Return);
    QTest::keyClick(field.inputField, Qt::Key_Enter);
    QTest::keyClick(field.inputField, Qt::Key_Escape);
    QTest::keyClick(field.inputField, Qt::Key_Tab);
    EXPECT_EQ(enters, (QList<bool>{true, true}));
    EXPECT_EQ(field.text(), "0") << "Return adds nothing to the text";

    field.setFieldName(QStringLiteral("Level 1"));
    EXPECT_EQ(field.inputField->accessibleName(), "Level 1");
    EXPECT_EQ(field.focusProxy(), field.inputField) << "Tab reaches the field";
}

// The card reports (on, separate, box pressed); its X-Y switch and its
// separate fields exist only on a card made with the switch.
TEST(MouseCellViewsTest, LevelCardReportsItsSwitchAndLaysOutItsFields)
{
    // A card made without the switch shows the single combined field. isHidden() tells whether a
    // widget was hidden explicitly, which is why it suits children that are checked right after
    // show().
    KMouseLevelView plain;
    plain.resize(150, 170);
    plain.show();
    EXPECT_TRUE(plain.useXYView->isHidden());
    EXPECT_TRUE(plain.xBtn->isHidden());
    EXPECT_FALSE(plain.xyBtn->isHidden());

    KMouseLevelView card(nullptr, true);
    card.resize(150, 170);
    card.show();
    card.useXYView->isGO = true; // past the switch's quiet first second
    QList<std::tuple<bool, bool, bool>> heard;
    // The three values are the card's enabled state, whether X and Y are separate, and whether the
    // box itself was pressed. The last is true only for clicks on the card's background.
    card.clickView = [&](bool on, bool separate, bool select) { heard.append({on, separate, select}); };
    card.enableBtn->setIsSelect(true);
    QTest::mouseClick(card.bgView, Qt::LeftButton, {}, QPoint(120, 140));
    card.useXYView->rightSwitch->setOn(true); // from code: no report
    QTest::mouseClick(card.bgView, Qt::LeftButton, {}, QPoint(120, 140));
    card.useXYView->rightSwitch->toggleSwitch(); // the user turns it off
    // The switch's report may be queued, so posted events are delivered before the next step.
    // Otherwise the entries could arrive late and in another order than the expected list.
    QCoreApplication::sendPostedEvents();
    card.enableToggled();
    // With the card disabled, the next click on the box leaves no entry, while the X-Y switch
    // still reports. That is why six actions after the enabling give five entries.
    card.isEnable = false;
    QTest::mouseClick(card.bgView, Qt::LeftButton, {}, QPoint(120, 140));
    card.useXYView->rightSwitch->toggleSwitch();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(heard, (QList<std::tuple<bool, bool, bool>>{{true, false, true},
                                                          {true, true, true},
                                                          {true, false, false},
                                                          {false, false, false},
                                                          {false, true, false}}));
    EXPECT_EQ(card.xBtn->geometry(), QRect(36, 46, 95, 24));
    EXPECT_EQ(card.yBtn->geometry(), QRect(36, 82, 95, 24));
    // The combined field covers y 65 to 89 and overlaps both separate fields, which cover 46 to 70
    // and 82 to 106. The two layouts therefore share one space and must not be shown together.
    EXPECT_EQ(card.xyBtn->geometry(), QRect(27, 65, 96, 24));
    EXPECT_EQ(card.useXYView->geometry(), QRect(0, 122, 150, 18));
    EXPECT_EQ(card.xlb->geometry().right() + 1, card.xBtn->x()) << "the caption ends where its field starts";
    EXPECT_EQ(card.ylb->geometry().center().y(), card.yBtn->geometry().center().y());
}

} // namespace

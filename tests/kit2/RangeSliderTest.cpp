/*
 * Checks a slider with two knobs whose selection is a pair of fractions from 0 to 1, along with
 * the value labels it places on its parent. Mouse tests send press and move events straight to the
 * slider, and keyboard tests go through real focus changes. Both paths end in a new selection,
 * which is held to the minimum gap, snapped if asked, and reported when it differs from the old
 * one. The gap is a static value shared by all sliders, so the fixture saves and restores it.
 */
#include "kit/RangeSlider.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct SliderFixture : ::testing::Test
{
    void SetUp() override
    {
        savedGap = RangeSlider::minimumGap;
        host = std::make_unique<QWidget>();
        host->resize(300, 100);
        slider = new RangeSlider(host.get());
        slider->setGeometry(20, 20, 200, 24);
        host->show();
    }
    void TearDown() override { RangeSlider::minimumGap = savedGap; }

    // Turns a fraction into a position: on the slider 200 wide, 0.5 is x = 100. The y of 12 used
    // for the events is the middle of its height of 24.
    void pressAt(double fraction) { pressAtX(fraction * slider->width()); }
    void pressAtX(double x)
    {
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(x, 12), slider->mapToGlobal(QPointF(x, 12)),
                          Qt::LeftButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(slider, &press);
    }
    void dragTo(double fraction)
    {
        // A move event has no button of its own; the held left button is given in the button
        // state, which is what makes this a drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(fraction * slider->width(), 12),
                         slider->mapToGlobal(QPointF(fraction * slider->width(), 12)), Qt::NoButton,
                         Qt::LeftButton, {});
        QCoreApplication::sendEvent(slider, &move);
    }
    void release() { QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(100, 12)); }

    double savedGap = 0.1;
    std::unique_ptr<QWidget> host;
    RangeSlider *slider = nullptr;
};

} // namespace

TEST_F(SliderFixture, GeometryOfTheDefaultSlider)
{
    // Half a pixel is left free at each side, so the bar is 199 wide and the end knob starts at
    // 199.5 - 8 = 191.5.
    EXPECT_EQ(slider->barRect(), QRectF(0.5, 9.5, 199, 6));
    EXPECT_EQ(slider->startKnobFrame(), QRectF(0.5, 6.5, 8, 12));
    EXPECT_EQ(slider->endKnobFrame(), QRectF(191.5, 6.5, 8, 12));
    // Value labels sit 5 below the knobs, in the parent's coordinates.
    EXPECT_EQ(slider->startLabel()->parentWidget(), host.get());
    // Across, the label of width 30 is centred on the knob: 20 + 4.5 - 15 = 9.5, rounded to 10.
    // Down, it is 20 + 18.5 + 5 = 43.5, rounded to 44.
    EXPECT_EQ(slider->startLabel()->geometry(), QRect(10, 44, 30, 20));
}

TEST_F(SliderFixture, EndKnobKeepsTheMinimumGap)
{
    RangeSlider::minimumGap = 0.1;
    slider->setSelection({0.2, 0.5});
    struct Case { double to; double expectedEnd; };
    // The start is at 0.2. A drag to 0.25 would leave a gap of 0.05, less than 0.1, so the end
    // knob stays at 0.5 and is not pushed to 0.3. At 0.35 the gap is 0.15 and the move counts.
    const Case cases[] = {{0.25, 0.5}, {0.35, 0.35}};
    for (const Case &c : cases) {
        slider->setSelection({0.2, 0.5});
        pressAt(0.5); // on the end knob
        ASSERT_EQ(slider->currentSliderDragging(), DraggedSlider::end);
        dragTo(c.to);
        release();
        EXPECT_DOUBLE_EQ(slider->selection().end, c.expectedEnd) << c.to;
        EXPECT_DOUBLE_EQ(slider->selection().start, 0.2);
    }
}

TEST_F(SliderFixture, KnobsMeetWithoutGap)
{
    // Without a gap the end knob may land exactly on the start knob, leaving a fill of no width.
    RangeSlider::minimumGap = 0.0;
    slider->setSelection({0.4, 0.6});
    pressAt(0.6);
    dragTo(0.4);
    release();
    EXPECT_DOUBLE_EQ(slider->selection().start, slider->selection().end);
    EXPECT_EQ(slider->fillRect().width(), 0);
}

TEST_F(SliderFixture, SnappingToIntegers)
{
    slider->snapsToIntegers = true;
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->allowClicksOnBarToMoveSliders = true;
    struct Case { double at; double fraction; };
    // On a range of 0 to 10, 0.44 means 4.4 and goes to 4, while 0.45 means 4.5 and goes up to 5.
    const Case cases[] = {{0.44, 0.4}, {0.45, 0.5}};
    for (const Case &c : cases) {
        slider->setSelection({0.0, 1.0});
        pressAt(c.at); // nearer the start knob? no: choose by distance
        release();
        const SelectionRange s = slider->selection();
        // The selection began at the full range, so a start other than 0 means that the start knob
        // moved; otherwise it was the end knob.
        const double moved = s.start != 0.0 ? s.start : s.end;
        EXPECT_DOUBLE_EQ(moved, c.fraction) << c.at;
    }
}

TEST_F(SliderFixture, ReportsOnlyRealChanges)
{
    int reports = 0, startSignals = 0, endSignals = 0, lengthSignals = 0;
    slider->onControlChanged = [&](RangeSlider *) { ++reports; };
    QObject::connect(slider, &RangeSlider::startChanged, [&] { ++startSignals; });
    QObject::connect(slider, &RangeSlider::endChanged, [&] { ++endSignals; });
    QObject::connect(slider, &RangeSlider::lengthChanged, [&] { ++lengthSignals; });

    slider->setSelection({0.0, 1.0}); // unchanged
    EXPECT_EQ(reports, 0);
    slider->setSelection({0.0, 0.8}); // end only
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(startSignals, 0);
    EXPECT_EQ(endSignals, 1);
    EXPECT_EQ(lengthSignals, 1);
    slider->setSelection({0.1, 0.9}); // both move, same length
    EXPECT_EQ(startSignals, 1);
    EXPECT_EQ(endSignals, 2);
    EXPECT_EQ(lengthSignals, 1);
}

TEST_F(SliderFixture, BarPressesPickTheNearerKnob)
{
    slider->setSelection({0.2, 0.6});
    // Knob centres at 40.5 and 120.5: the middle, 80.5, is a tie → end moves.
    const double startCentre = slider->startKnobFrame().center().x();
    const double endCentre = slider->endKnobFrame().center().x();
    const double mid = (startCentre + endCentre) / 2;
    pressAtX(mid);
    release();
    EXPECT_DOUBLE_EQ(slider->selection().start, 0.2);
    // The pressed knob jumps to the press: 80.5 / 200 = 0.4025.
    EXPECT_DOUBLE_EQ(slider->selection().end, mid / 200.0);
}

TEST_F(SliderFixture, ValueBoxWhileDraggingAndDisabledSlider)
{
    slider->setSelection({0.1, 0.9});
    pressAt(0.1);
    dragTo(0.25);
    EXPECT_TRUE(slider->currentValueLabel()->isVisible());
    EXPECT_EQ(slider->currentValueLabel()->text(), QStringLiteral("25"));
    release();
    EXPECT_FALSE(slider->currentValueLabel()->isVisible());

    slider->enabled = false;
    // A press and a drag on a disabled slider pick up no knob and leave the selection from the
    // drag above.
    pressAt(0.5);
    dragTo(0.6);
    EXPECT_EQ(slider->selection(), (SelectionRange{0.25, 0.9}));
    EXPECT_FALSE(slider->currentSliderDragging().has_value());
}

#include "kit/SliderRows.h"

#include <QLabel>

// A titled row gives the slider no room below it: the value labels under
// the knobs are drawn on the row's parent, whole, and follow the row.
// From the keyboard, on a 0-10 range from [0.3, 0.7] with a gap of 0.1: the
// keys pressed after the slider is reached with Tab (each "Tab" a key too)
// and the selection they leave.
TEST_F(SliderFixture, KeysMoveTheKnobThatHasTheFocus)
{
    struct Case {
        const char *what;
        bool snaps;
        bool needRight;
        QList<Qt::Key> keys;
        SelectionRange after;
        int reports;
    };
    // An arrow key moves a knob by 0.01, or by one unit when snapping, which is 1 / 10 = 0.1 here.
    // Page Up moves it by 0.1. End stops the start knob at 0.7 - 0.1 = 0.6, and Home stops the end
    // knob at 0.3 + 0.1 = 0.4. A key that changes nothing is not reported, hence one report for
    // End and Right. With needRight off, the start knob ignores the other end and reaches 1.0.
    const QList<Case> cases{
        {"right moves the start knob", false, true, {Qt::Key_Right}, {0.31, 0.7}, 1},
        {"tab goes on to the end knob", false, true, {Qt::Key_Tab, Qt::Key_Left}, {0.3, 0.69}, 1},
        {"a snapping slider steps a unit", true, true, {Qt::Key_Right}, {0.4, 0.7}, 1},
        {"page up", false, true, {Qt::Key_PageUp}, {0.4, 0.7}, 1},
        {"end stops the gap before the other knob", false, true, {Qt::Key_End}, {0.6, 0.7}, 1},
        {"home on the end knob stops the gap after the start", false, true, {Qt::Key_Tab, Qt::Key_Home},
         {0.3, 0.4}, 1},
        {"the start knob at its limit stays", true, true, {Qt::Key_End, Qt::Key_Right}, {0.6, 0.7}, 1},
        {"home takes the start knob to the start", false, true, {Qt::Key_Home}, {0.0, 0.7}, 1},
        {"one knob: end reaches the end", false, false, {Qt::Key_End}, {1.0, 0.7}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QWidget window;
        auto *before = new QPushButton(QStringLiteral("before"), &window);
        auto *s = new RangeSlider(&window);
        s->setGeometry(10, 40, 200, 24);
        RangeSlider::minimumGap = 0.1;
        s->minValue = 0;
        s->maxValue = 10;
        s->snapsToIntegers = c.snaps;
        s->needRight = c.needRight;
        s->setSelection({0.3, 0.7});
        int reports = 0;
        s->onControlChanged = [&](RangeSlider *) { ++reports; };
        window.show();
        // Key focus needs an active window, and the activation arrives as events, so they are
        // processed before the focus is set.
        window.activateWindow();
        QApplication::processEvents();
        before->setFocus();
        // Entering with Tab from the button in front puts the focus on the start knob, where the
        // key lists begin.
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), s);
        for (Qt::Key k : c.keys)
            QTest::keyClick(QApplication::focusWidget(), k);
        EXPECT_EQ(QApplication::focusWidget(), s);
        // Compared with a tolerance, as sums such as 0.3 + 0.01 are not exact in binary.
        EXPECT_NEAR(s->selection().start, c.after.start, 1e-9);
        EXPECT_NEAR(s->selection().end, c.after.end, 1e-9);
        EXPECT_EQ(reports, c.reports);
    }
}

// Tab stops at each knob in turn, ringing the one it is on, and then leaves;
// Shift+Tab comes back to the end knob.
TEST(RangeSliderFocus, EachKnobIsATabStopWithAMark)
{
    QWidget window;
    auto *before = new QPushButton(QStringLiteral("before"), &window);
    auto *s = new RangeSlider(&window);
    s->setGeometry(10, 40, 200, 24);
    // Created after the slider, and so next in the tab order.
    auto *after = new QPushButton(QStringLiteral("after"), &window);
    after->setGeometry(10, 80, 80, 24);
    s->setSelection({0.3, 0.7});
    window.show();
    window.activateWindow();
    QApplication::processEvents();
    before->setFocus();
    // Taken while the button has the focus, as the picture of a slider without a ring.
    const QImage none = s->grab().toImage();
    QTest::keyClick(before, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), s);
    EXPECT_EQ(s->focusKnob(), DraggedSlider::start);
    const QImage onStart = s->grab().toImage();
    QTest::keyClick(s, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), s);
    EXPECT_EQ(s->focusKnob(), DraggedSlider::end);
    const QImage onEnd = s->grab().toImage();
    EXPECT_TRUE(onStart != none);
    EXPECT_TRUE(onEnd != none);
    EXPECT_TRUE(onStart != onEnd);
    QTest::keyClick(s, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), s);
    EXPECT_EQ(s->focusKnob(), DraggedSlider::end);
}

TEST(SliderRowLabels, StandWholeUnderTheRowAndFollowIt)
{
    QWidget page;
    page.resize(400, 200);
    auto *row = new CustomSliderAndTextView(&page);
    row->setGeometry(40, 20, 280, 60);
    struct Case {
        bool needScroll;
        const char *start;
        const char *end;
    };
    for (const Case &c : {Case{false, "0", "100"}, Case{true, "1", "100"}}) {
        SCOPED_TRACE(c.needScroll);
        row->kSlider->needScroll = c.needScroll;
        page.show();
        // Lays the labels out again after needScroll was set and the page shown, before their
        // texts and places are read.
        row->kSlider->layoutValueLabels();
        for (QLabel *label : {row->kSlider->startLabel(), row->kSlider->endLabel()}) {
            EXPECT_EQ(label->parentWidget(), &page);
            EXPECT_TRUE(label->isVisible());
            EXPECT_TRUE(page.rect().contains(label->geometry())) << label->text().toStdString();
            // Below the row's slider, not cut off by the row.
            EXPECT_GE(label->y(), row->y() + row->kSlider->y() + int(row->kSlider->startKnobFrame().bottom()));
        }
        EXPECT_EQ(row->kSlider->startLabel()->text(), QLatin1String(c.start));
        EXPECT_EQ(row->kSlider->endLabel()->text(), QLatin1String(c.end));
        const QPoint before = row->kSlider->endLabel()->pos();
        // The labels are children of the page, so Qt does not move them along with the row; the
        // slider has to place them anew.
        row->move(row->x(), row->y() + 30);
        EXPECT_EQ(row->kSlider->endLabel()->pos(), before + QPoint(0, 30));
        // Puts the row back for the next case, which uses the same page.
        row->move(row->x(), row->y() - 30);
        page.hide();
    }
}

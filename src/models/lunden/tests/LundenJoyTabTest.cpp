/*
 * Drives the stick tab page against an emulated controller and checks what was sent, what the
 * controller's block then holds and what the slot record in memory holds. Slider changes wait for
 * a second of rest while switches send their feature word at once, so the waits between steps are
 * part of what is checked. Cases that run in a loop drop the open page and the recorded traffic
 * before the next one. In the block, range records start at byte 152 and feature records at byte
 * 200, eight bytes per slot.
 */
#include "models/lunden/tests/LundenTabFixture.h"

#include "gamepad/views/CircleView.h"
#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/TriggerTabPage.h"
#include "kit/KImageView.h"
#include "kit/RangeSlider.h"
#include "kit/SliderRows.h"
#include "kit/SwitchRows.h"

#include <QTest>

namespace {

namespace B = SpecialFeatureBits;
using M = GamepadMode;

class LundenJoyTabTest : public LundenTabTest
{
protected:
    StickTabPage *openStick() { return open<StickTabPage>(FunctionType::lundenJoy); }
    // A user click on a switch (its report is queued to the GUI thread).
    void click(SwitchView *sw)
    {
        sw->toggleSwitch();
        // The record and the writes are read right after a click, so the queued report has to run
        // before this returns.
        settle();
        wait(400);
    }
};

TEST_F(LundenJoyTabTest, RangesGoOutOnceTheSlidersRestForASecondThenTheSave)
{
    struct Case {
        int slot;
        QByteArray packet;
    };
    // The last eight bytes are the range record: the tag 0x20200911, low byte first, then start
    // and end for the left stick and for the right. A position is stored as its share of 128,
    // rounded: 0.1 gives 12.8, so 0D (13), and 0.9 gives 115.2, so 73 (115). The four bytes before
    // them are the block offset, 152 + 8 * slot: 98 for slot 0 and A8 (168) for slot 2.
    const Case cases[] = {
        {0, hex("01 00 00 00 08 00 00 00 2C 09 00 00 98 00 00 00 11 09 20 20 0D 73 00 80")},
        {2, hex("01 00 00 00 08 00 00 00 2C 09 00 00 A8 00 00 00 11 09 20 20 0D 73 00 80")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.slot);
        setPlatformAndSlot(M::switchMode, c.slot);
        StickTabPage *page = openStick();
        ASSERT_NE(page, nullptr);
        wait(1100); // past the tab's first second

        // A drag: many changes, one write a second after the last.
        page->leftSliderView->kSlider->setSelection({0.3, 0.9});
        wait(500);
        page->leftSliderView->kSlider->setSelection({0.1, 0.9});
        page->rightSliderView->kSlider->setSelection({0.0, 1.0});
        // Now 1400 ms have passed since the first change but 900 ms since the last, so a pause
        // that did not restart would already have written.
        wait(900);
        EXPECT_TRUE(writes().isEmpty());
        // The rings follow the sliders ahead of the write. The full radius is 72, so 0.1 gives 7.2
        // and 0.9 gives 64.8.
        EXPECT_NEAR(page->leftCircleView->innerRadius, 7.2, 1e-9);
        EXPECT_NEAR(page->leftCircleView->outerRadius, 64.8, 1e-9);
        wait(300);
        const QList<QByteArray> out = sent();
        ASSERT_EQ(out.size(), 2);
        EXPECT_EQ(out[0].left(c.packet.size()), c.packet);
        EXPECT_TRUE(isSave(out[1]));
        EXPECT_EQ(record().joystick.range[0].startValue, 13);
        EXPECT_EQ(record().joystick.range[0].endValue, 115);
        EXPECT_EQ(record().joystick.range[1].endValue, 128);
        EXPECT_EQ(lunden->block().mid(152 + 8 * c.slot + 4, 4), hex("0D 73 00 80"));
        tab.reset();
        lunden->clearRecorded();
    }
}

TEST_F(LundenJoyTabTest, NothingIsWrittenInTheFirstSecondAndALeftTabSendsItsRangeAtOnce)
{
    StickTabPage *page = openStick();
    ASSERT_NE(page, nullptr);
    page->leftSliderView->kSlider->setSelection({0.2, 0.8});
    // Long enough that a change which was merely put off would show up as a write; one made in the
    // first second is dropped.
    wait(3000);
    EXPECT_TRUE(writes().isEmpty());

    // A change still waiting when the tab goes away goes out then, once.
    page->leftSliderView->kSlider->setSelection({0.25, 0.8});
    wait(500);
    // Hiding the tab sends the waiting range early, and the two seconds after it show that the
    // pause does not send it again.
    page->tabHidden();
    EXPECT_FALSE(page->isRangePending());
    wait(2000);
    ASSERT_EQ(writes().size(), 1);
    EXPECT_EQ(writes().front().offset, 152u);
    // What went out is what the knob showed, and the slot holds it.
    const auto [start, end] = StickTabPage::sliderValues(page->leftSliderView->kSlider);
    EXPECT_EQ(quint8(writes().front().payload.at(4)), ControllerFieldValues::stickByte(start));
    EXPECT_EQ(record().joystick.range[0].startValue, ControllerFieldValues::stickByte(start));
    EXPECT_EQ(record().joystick.range[0].endValue, ControllerFieldValues::stickByte(end));

    // One waiting when the tab shows its profile again (a language switch)
    // goes out then, once, and the sliders keep it; a slot without stick
    // ranges shows the full travel.
    page->tabShown();
    page->leftSliderView->kSlider->setSelection({0.3, 0.8});
    wait(500);
    // The waiting change has to reach the record before the sliders are set from it, or the old
    // start would replace the knob's new position.
    page->refreshFromModel();
    EXPECT_FALSE(page->isRangePending());
    ASSERT_EQ(writes().size(), 2);
    const double moved = StickTabPage::sliderValues(page->leftSliderView->kSlider).first;
    EXPECT_EQ(quint8(writes().back().payload.at(4)), ControllerFieldValues::stickByte(moved));
    EXPECT_EQ(record().joystick.range[0].startValue, ControllerFieldValues::stickByte(moved));
    wait(2000);
    EXPECT_EQ(writes().size(), 2);
    // An emptied record counts as having no range: the sliders show 0 to 1 instead of collapsing
    // to 0, and nothing is sent.
    record().joystick = {};
    page->refreshFromModel();
    wait(2000);
    EXPECT_EQ(writes().size(), 2);
    EXPECT_EQ(page->leftSliderView->kSlider->selection(), (SelectionRange{0.0, 1.0}));
    EXPECT_DOUBLE_EQ(page->leftCircleView->outerRadius, 72);
}

TEST_F(LundenJoyTabTest, StoredRangesAndSwitchesAreShown)
{
    // The record is filled before the page opens and reads it. A start of 64 out of 128 is 0.5,
    // which puts the inner ring at half of 72.
    record().joystick.flag = 0x20200911;
    record().joystick.range[0] = {64, 128};
    record().joystick.range[1] = {0, 64};
    record().specialFeature.feature = B::invertRightY | B::swapSticks | B::swapTriggers;
    StickTabPage *page = openStick();
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(page->leftSliderView->kSlider->selection().start, 0.5);
    EXPECT_DOUBLE_EQ(page->leftCircleView->innerRadius, 36);
    EXPECT_DOUBLE_EQ(page->leftCircleView->outerRadius, 72);
    EXPECT_DOUBLE_EQ(page->rightCircleView->outerRadius, 36);
    EXPECT_TRUE(page->changeYView->rightSwitch->isOn());
    EXPECT_FALSE(page->changeYView->leftSwitch->isOn());
    EXPECT_TRUE(page->changeLeftRightJoyView->rightSwitch->isOn());
    EXPECT_FALSE(page->changeDirectionLeftJoyView->rightSwitch->isOn());
    wait(3000);
    EXPECT_TRUE(writes().isEmpty()); // showing the stored ranges writes nothing
}

// The switches change only the tab's own bits; the interlocks turn off what
// cannot be on together.
TEST_F(LundenJoyTabTest, SwitchesWriteTheFeatureWordAtOnce)
{
    struct Case {
        const char *what;
        quint32 before;
        std::function<SwitchView *(StickTabPage *)> control;
        quint32 after;
    };
    // The whole word is compared, so a bit changed by accident fails too. Turning the d-pad swap
    // on from invertLeftX, invertLeftY and swapSticks leaves swapDpadAndLeftStick alone, while
    // 0x20 and 0x10000 in the last case survive.
    const Case cases[] = {
        {"invert left x", 0, [](StickTabPage *p) { return p->changeXView->leftSwitch; }, B::invertLeftX},
        {"invert right y off", B::invertRightY | B::invertLeftX,
         [](StickTabPage *p) { return p->changeYView->rightSwitch; }, B::invertLeftX},
        {"d-pad swap turns the stick swap and the left inverts off", B::invertLeftX | B::invertLeftY | B::swapSticks,
         [](StickTabPage *p) { return p->changeDirectionLeftJoyView->rightSwitch; }, B::swapDpadAndLeftStick},
        {"stick swap turns the d-pad swap off", B::swapDpadAndLeftStick,
         [](StickTabPage *p) { return p->changeLeftRightJoyView->rightSwitch; }, B::swapSticks},
        {"the trigger swap and unknown bits stay", B::swapTriggers | 0x20 | 0x10000,
         [](StickTabPage *p) { return p->changeXView->rightSwitch; }, B::swapTriggers | 0x20 | 0x10000 | B::invertRightX},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setPlatformAndSlot(M::switchMode, 2);
        record().specialFeature = {0x20200911, c.before};
        StickTabPage *page = openStick();
        ASSERT_NE(page, nullptr);
        click(c.control(page));
        EXPECT_EQ(record().specialFeature.feature, c.after);
        const auto w = writes();
        ASSERT_GE(w.size(), 1);
        // Slot 2's feature record is at 200 + 8 * 2 = 216: four bytes of tag, then the feature
        // word.
        EXPECT_EQ(w[0].offset, 216u);
        EXPECT_TRUE(w[0].crcOk);
        EXPECT_EQ(lunden->block().mid(216, 8).right(4),
                  QByteArray::fromRawData(reinterpret_cast<const char *>(&c.after), 4));
        // An interlock has to turn off the other switch on the page as well as its bit.
        EXPECT_EQ(page->changeXView->leftSwitch->isOn(), bool(c.after & B::invertLeftX));
        EXPECT_EQ(page->changeLeftRightJoyView->rightSwitch->isOn(), bool(c.after & B::swapSticks));
        EXPECT_EQ(page->changeDirectionLeftJoyView->rightSwitch->isOn(), bool(c.after & B::swapDpadAndLeftStick));
        tab.reset();
        lunden->clearRequests();
    }
}

TEST_F(LundenJoyTabTest, StickAndTriggerWritesKeepEachOthersAndUnknownBits)
{
    record().specialFeature = {0x20200911, 0x40};
    StickTabPage *stick = openStick();
    ASSERT_NE(stick, nullptr);
    click(stick->changeXView->rightSwitch);
    auto *trigger = open<TriggerTabPage>(FunctionType::lundenTrigger);
    ASSERT_NE(trigger, nullptr);
    // Both tabs edit the same 32-bit word, so each has to start from the record's current value
    // and change just its own bits.
    trigger->changeTriggerView->rightSwitch->toggleSwitch();
    wait(600);
    const quint32 both = 0x40 | B::invertRightX | B::swapTriggers;
    EXPECT_EQ(record().specialFeature.feature, both);
    EXPECT_EQ(lunden->block().mid(204, 4), QByteArray::fromRawData(reinterpret_cast<const char *>(&both), 4));

    // And the stick tab undoes nothing of the trigger's.
    stick = openStick();
    ASSERT_NE(stick, nullptr);
    click(stick->changeXView->rightSwitch);
    const quint32 after = 0x40 | B::swapTriggers;
    EXPECT_EQ(record().specialFeature.feature, after);
    EXPECT_EQ(lunden->block().mid(204, 4), QByteArray::fromRawData(reinterpret_cast<const char *>(&after), 4));
}

TEST_F(LundenJoyTabTest, WithoutSyncNothingIsSentButTheSlotChanges)
{
    // With isNeedSync off the page still edits the slot record, the range after its usual pause,
    // but sends no write.
    KSaveKeyData::shared().isNeedSync = false;
    StickTabPage *page = openStick();
    ASSERT_NE(page, nullptr);
    wait(1100);
    page->leftSliderView->kSlider->setSelection({0.5, 1.0});
    wait(1200);
    click(page->changeYView->leftSwitch);
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(record().joystick.range[0].startValue, 64);
    EXPECT_EQ(record().specialFeature.feature, B::invertLeftY);
}

TEST_F(LundenJoyTabTest, KeyboardReachesSlidersAndSwitches)
{
    StickTabPage *page = openStick();
    ASSERT_NE(page, nullptr);
    wait(1100);
    SwitchView *sw = page->changeLeftRightJoyView->rightSwitch;
    EXPECT_EQ(sw->focusPolicy(), Qt::StrongFocus);
    EXPECT_FALSE(sw->accessibleName().isEmpty());
    QTest::keyClick(sw, Qt::Key_Space);
    wait(400);
    EXPECT_EQ(record().specialFeature.feature, B::swapSticks);

    RangeSlider *slider = page->leftSliderView->kSlider;
    const SelectionRange before = slider->selection();
    // A plain arrow moves the start by 0.01, and with Shift it moves the end. Both presses fall
    // within one pause and share one write.
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Left, Qt::ShiftModifier);
    EXPECT_NEAR(slider->selection().start, before.start + 0.01, 1e-9);
    EXPECT_NEAR(slider->selection().end, before.end - 0.01, 1e-9);
    wait(1200);
    EXPECT_EQ(writes().size(), 2); // the switch's feature word, then the range
}

// The rings follow the controller's key reports after the tab's settings.
TEST_F(LundenJoyTabTest, PreviewsFollowTheKeyReports)
{
    StickTabPage *page = openStick();
    ASSERT_NE(page, nullptr);
    const QPointF centre(72, 72);

    // Stick values run from 0 to 255 around 127, and 127 units make the radius of 72. So 255 lies
    // 128 * 72 / 127 = 72.57 out: betweet keeps that length while the dot is held at 72.
    keyReport(0, 255, 127);
    EXPECT_NEAR(page->leftCircleView->betweet, 72.57, 0.01);
    EXPECT_NEAR(page->leftCircleView->dotCentre().x(), centre.x() + 72, 1e-6);

    record().specialFeature.feature = B::invertLeftX;
    // Both axes at 0 give a distance of 72 * sqrt(2) = 101.82. The dot is pulled back to the
    // circle, 72 / sqrt(2) = 50.91 along each axis, and the inversion makes its x offset positive.
    keyReport(0, 0, 0);
    EXPECT_NEAR(page->leftCircleView->betweet, 101.82, 0.01);
    EXPECT_NEAR(page->leftCircleView->dotCentre().x(), centre.x() + 50.91, 0.01);
    EXPECT_NEAR(page->leftCircleView->dotCentre().y(), centre.y() + 50.91, 0.01);

    // The direction pad moves the left ring's dot as a stick.
    record().specialFeature.feature = 0;
    keyReport(quint32(KeyMap::K_Left) | quint32(KeyMap::K_Up));
    EXPECT_NEAR(page->leftCircleView->dotCentre().x(), centre.x() - 50.91, 0.01);
    EXPECT_NEAR(page->leftCircleView->dotCentre().y(), centre.y() + 50.91, 0.01);
    keyReport(0);
    EXPECT_NEAR(page->leftCircleView->betweet, 0, 1e-9);

    // With the sticks swapped the right stick shows on the left ring.
    record().specialFeature.feature = B::swapSticks;
    keyReport(0, 127, 127, 127, 0);
    EXPECT_NEAR(page->leftCircleView->dotCentre().y(), centre.y() + 72, 0.01);

    // With the direction pad swapped the left stick lights arrows instead.
    record().specialFeature.feature = B::swapDpadAndLeftStick;
    // An x of 100 is below 127 and lights left, a y of 150 is above it and lights down. The dot is
    // noted first because it has to stay where the last report left it.
    const QPointF leftDot = page->leftCircleView->dotCentre();
    keyReport(0, 100, 150, 127, 127);
    EXPECT_TRUE(page->directionHighlights[0]->isHidden()); // up
    EXPECT_FALSE(page->directionHighlights[1]->isHidden()); // left
    EXPECT_FALSE(page->directionHighlights[2]->isHidden()); // down
    EXPECT_TRUE(page->directionHighlights[3]->isHidden()); // right
    EXPECT_EQ(page->leftCircleView->dotCentre(), leftDot);
}

} // namespace

/*
 * Drives the trigger tab against the emulated controller in virtual time and compares what the
 * sliders, curves and swap switch show with the current slot and with the bytes sent. A change by
 * the user goes from the control into the slot and, after a pause, out as one field write followed
 * by a save. In the other direction, stored ranges and key reports change the view. Stored values
 * are put into the slot before the tab opens, as the page takes its first values then.
 */
#include "models/lunden/tests/LundenTabFixture.h"

#include "gamepad/views/CurvesView.h"
#include "gamepad/views/TriggerTabPage.h"
#include "kit/RangeSlider.h"
#include "kit/SliderRows.h"
#include "kit/SwitchRows.h"

namespace {

namespace B = SpecialFeatureBits;
using M = GamepadMode;

class LundenTriggerTabTest : public LundenTabTest
{
protected:
    TriggerTabPage *openTrigger() { return open<TriggerTabPage>(FunctionType::lundenTrigger); }
};

TEST_F(LundenTriggerTabTest, RangesGoOutOnceTheSlidersRest)
{
    struct Case {
        const char *what;
        M platform;
        int slot;
        SelectionRange left, right;
        QByteArray packet;
    };
    // A range end is sent as its fraction of 255, rounded to a byte: 0.1 gives 25.5 and goes out
    // as 1A (26), 0.9 gives 229.5 and goes out as E6 (230). Before the ranges comes the flag
    // 0x20200911, low byte first. The address is B0 for slot index 0 and B8 for index 1, eight
    // bytes per slot.
    const Case cases[] = {
        {"two knobs, slot 1", M::dinputMode, 0, {0.1, 0.9}, {0, 1},
         hex("01 00 00 00 08 00 00 00 2C 09 00 00 B0 00 00 00 11 09 20 20 1A E6 00 FF")},
        {"two knobs, slot 2", M::xinputMode, 1, {0.5, 1.0}, {0, 1},
         hex("01 00 00 00 08 00 00 00 2C 09 00 00 B8 00 00 00 11 09 20 20 80 FF 00 FF")},
        // One knob on the Switch: the start at least 0.01, the end full travel.
        {"switch, slot 1", M::switchMode, 0, {0.0, 0.5}, {0.5, 0.6},
         hex("01 00 00 00 08 00 00 00 2C 09 00 00 B0 00 00 00 11 09 20 20 03 FF 80 FF")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        setPlatformAndSlot(c.platform, c.slot);
        TriggerTabPage *page = openTrigger();
        ASSERT_NE(page, nullptr);
        wait(1100);
        page->leftSliderView->kSlider->setSelection(c.left);
        page->rightSliderView->kSlider->setSelection(c.right);
        // The write is held back until the sliders rest: nothing after 900 ms, and by 1400 ms one
        // packet with both ranges and one save.
        wait(900);
        EXPECT_TRUE(writes().isEmpty());
        wait(500);
        const QList<QByteArray> out = sent();
        ASSERT_EQ(out.size(), 2);
        EXPECT_EQ(out[0].left(c.packet.size()), c.packet);
        EXPECT_TRUE(isSave(out[1]));
        tab.reset();
        lunden->clearRecorded();
        lunden->clearRequests();
    }
}

TEST_F(LundenTriggerTabTest, TheSwitchSliderHasOneKnobThatReachesTheEnd)
{
    const double shared = RangeSlider::minimumGap;
    TriggerTabPage *page = openTrigger();
    ASSERT_NE(page, nullptr);
    RangeSlider *s = page->leftSliderView->kSlider;
    EXPECT_FALSE(s->needRight);
    s->setSelection({0.0, 1.0});
    EXPECT_DOUBLE_EQ(s->selection().start, 0.01);
    EXPECT_DOUBLE_EQ(page->leftCurvesView->startValue, 0.01);
    // The start can reach the end at 1.0 only because this slider's gap is 0.
    s->setSelection({1.0, 1.0});
    EXPECT_DOUBLE_EQ(s->selection().start, 1.0);
    // The gap is this slider's own: other range sliders keep theirs.
    EXPECT_EQ(RangeSlider::minimumGap, shared);
    EXPECT_DOUBLE_EQ(s->gap(), 0.0);

    // On another platform the tab shows two knobs with the usual gap.
    GamepadManager::shared().currentPlatform = M::dinputMode;
    page->refreshFromModel();
    EXPECT_TRUE(s->needRight);
    EXPECT_DOUBLE_EQ(s->gap(), shared);
}

TEST_F(LundenTriggerTabTest, TheSwapSwitchWritesOnlyItsBit)
{
    setPlatformAndSlot(M::switchMode, 1);
    TriggerTabPage *page = openTrigger();
    ASSERT_NE(page, nullptr);
    page->changeTriggerView->rightSwitch->toggleSwitch();
    wait(600);
    const QList<QByteArray> out = sent();
    ASSERT_GE(out.size(), 2);
    // The feature word of slot index 1 lies at D0, eight bytes after that of index 0 at 200 (C8).
    // The payload is the flag and then 80 00 00 00, so no other feature bit goes out with the
    // swap.
    const QByteArray packet = hex("01 00 00 00 08 00 B6 AC 2C 09 00 00 D0 00 00 00 11 09 20 20 80 00 00 00");
    EXPECT_EQ(out[0].left(packet.size()), packet);
    EXPECT_TRUE(isSave(out[1]));
    EXPECT_EQ(record().specialFeature.feature, B::swapTriggers);

    // Without sync the slot changes and nothing goes out.
    KSaveKeyData::shared().isNeedSync = false;
    lunden->clearRequests();
    page->changeTriggerView->rightSwitch->toggleSwitch();
    wait(600);
    EXPECT_TRUE(writes().isEmpty());
    EXPECT_EQ(record().specialFeature.feature, 0u);
}

TEST_F(LundenTriggerTabTest, StoredRangesAreShownWithoutAWrite)
{
    setPlatformAndSlot(M::dinputMode, 0);
    record().trigger.flag = 0x20200911;
    record().trigger.range[0] = {0, 128};
    record().trigger.range[1] = {51, 255};
    record().specialFeature.feature = B::swapTriggers;
    TriggerTabPage *page = openTrigger();
    ASSERT_NE(page, nullptr);
    EXPECT_NEAR(page->leftCurvesView->endValue, 128 / 255.0, 1e-9);
    EXPECT_NEAR(page->rightCurvesView->startValue, 0.2, 1e-9);
    EXPECT_TRUE(page->changeTriggerView->rightSwitch->isOn());
    // Far longer than the 1400 ms within which a moved slider is written, so a write caused by
    // merely showing the values would be seen.
    wait(3000);
    EXPECT_TRUE(writes().isEmpty());
}

// The gauges follow the controller's triggers; a swapped pair crosses over.
TEST_F(LundenTriggerTabTest, GaugesFollowTheKeyReports)
{
    setPlatformAndSlot(M::dinputMode, 0);
    TriggerTabPage *page = openTrigger();
    ASSERT_NE(page, nullptr);
    // L2 comes before R2 in these arguments: 255 is full travel and 51 / 255 is 0.2.
    keyReport(0, 128, 128, 128, 128, 255, 51);
    EXPECT_DOUBLE_EQ(page->leftCurvesView->currentValue, 1.0);
    EXPECT_DOUBLE_EQ(page->rightCurvesView->currentValue, 0.2);

    record().specialFeature.feature = B::swapTriggers;
    // The page is not refreshed after the bit changes, so the swap has to take effect with the
    // next report: left now shows R2 (0), right shows L2 (255).
    keyReport(0, 128, 128, 128, 128, 255, 0);
    EXPECT_DOUBLE_EQ(page->leftCurvesView->currentValue, 0.0);
    EXPECT_DOUBLE_EQ(page->rightCurvesView->currentValue, 1.0);

    // A digital L2 press lights the gauge that shows L2 (the right one now).
    record().specialFeature.feature = B::swapTriggers;
    keyReport(quint32(KeyMap::K_L2), 128, 128, 128, 128, 0, 0);
    EXPECT_DOUBLE_EQ(page->rightCurvesView->currentValue, 1.0);
}

} // namespace

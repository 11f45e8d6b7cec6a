/*
 * Drives the stick, trigger and vibration tabs through their own widgets and checks what reaches
 * the emulated controller. A table of edits, each with its expected packet, serves two tests: one
 * where the edit must be written and one where nothing may be sent. The other tests feed key
 * reports in and look at the previews, curves and motor tests that result. All of them share the
 * slot record in memory, which has to be filled before a tab is opened, and time moves only
 * through wait(), so the delays decide what has happened at each check.
 */
#include "models/gassin/tests/SGassinStickTabFixture.h"

#include "models/gassin/SGassinStickTabs.h"

#include "device/RecordMacroFunRecord.h"
#include "gamepad/SlotFieldWriter.h"
#include "gamepad/views/CircleView.h"
#include "gamepad/views/CurvesView.h"
#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/TriggerTabPage.h"
#include "gamepad/views/VibrationTabPage.h"
#include "kit/AnimatedImageView.h"
#include "kit/KImageView.h"
#include "kit/RangeSlider.h"
#include "kit/SliderRows.h"
#include "kit/SwitchRows.h"
#include "kit/SwitchView.h"

#include <functional>

namespace {

using M = GamepadMode;
using F = FunctionType;
namespace B = SpecialFeatureBits;

// A bit that none of the toggles in these tests sets. Stored low byte first, 0x20000 shows up as
// 02 in the third byte of the feature value, as in "09 00 02 00".
constexpr quint32 kSocd = 0x20000;

// Sets a level without a mouse: the value and the slider are brought up to date first, then the
// row's handler is called directly so that the page treats it as an edit.
void setLevel(CustomLevelSliderAndTextView *row, int level)
{
    row->sliderValue = level;
    row->refreshSlider();
    row->handlerSliderValue(level);
}

// Builds a range record, left side first, from raw bytes. Sticks count to 128 and triggers to 255,
// so the same byte means a different fraction on each: 64 is 0.5 for a stick and about 0.25 for a
// trigger.
JoyParamsRecord ranges(quint8 ls, quint8 le, quint8 rs, quint8 re)
{
    return {recordTag, {ActionRange{ls, le}, ActionRange{rs, re}}};
}

// One edit on a tab and the single write it gives.
struct Edit {
    // Shown by SCOPED_TRACE, which tells the table's entries apart when a check inside a loop
    // fails.
    const char *name;
    M platform;
    int slot;
    F tab;
    std::function<void(SGassinSlotModel &)> prepare; // the record before the tab opens
    // Runs on the open page, and casts it to the tab type that belongs to `tab`; the two must
    // agree or the cast gives null.
    std::function<void(FunctionTabPage *)> act;
    const char *packet; // header and payload
    bool saved;         // the save command follows
    bool changesRecord = true;
};

// Each packet is a 16-byte header and the whole record of one slot, little-endian. The header
// holds the command, parameters, length, checksum, total length and offset: "08 00" is 8 payload
// bytes, "D0 0A 00 00" a total of 2768 and "98 00 00 00" offset 152. The payload starts with the
// record tag 11 09 20 20, so an edit of one side also resends the other side's values.
QList<Edit> edits()
{
    // The offset selects field and slot. The 8-byte stick ranges start at 152 (0x98), so the third
    // slot is at 152 + 2 * 8 = 168 (0xA8); trigger ranges start at 176 (0xB0), with the second
    // slot at 184 (0xB8). The switch bits of the second and third slots are at 208 (0xD0) and 216
    // (0xD8).
    return {
        {"stick ranges (10, 128, 0, 64) rewritten after the right knobs moved and went back", M::xinputMode, 0,
         F::lundenJoy, [](SGassinSlotModel &r) { r.joystick = ranges(10, 128, 0, 64); },
         [](FunctionTabPage *p) {
             // The ring's full radius is 72 at a range value of 128: 10 / 128 * 72 = 5.625 for the
             // inner circle and 64 / 128 * 72 = 36 for the right outer one.
             auto *joy = qobject_cast<StickTabPage *>(p);
             EXPECT_DOUBLE_EQ(joy->leftCircleView->innerRadius, 5.625);
             EXPECT_DOUBLE_EQ(joy->leftCircleView->outerRadius, 72.0);
             EXPECT_DOUBLE_EQ(joy->rightCircleView->innerRadius, 0.0);
             EXPECT_DOUBLE_EQ(joy->rightCircleView->outerRadius, 36.0);
             // Two moves without any time between them must give one write. The second restores 0
             // and 64, so the record ends as it began and this entry has changesRecord false.
             joy->rightSliderView->kSlider->setSelection({0.3, 0.8});
             joy->rightSliderView->kSlider->setSelection({0.0, 0.5});
         },
         "01 00 00 00 08 00 00 00 D0 0A 00 00 98 00 00 00 11 09 20 20 0A 80 00 40", false, false},
        {"stick ranges on the third slot", M::xinputMode, 2, F::lundenJoy,
         [](SGassinSlotModel &r) { r.joystick = ranges(0, 128, 0, 128); },
         [](FunctionTabPage *p) { qobject_cast<StickTabPage *>(p)->leftSliderView->kSlider->setSelection({0.5, 1.0}); },
         "01 00 00 00 08 00 00 00 D0 0A 00 00 A8 00 00 00 11 09 20 20 40 80 00 80", false},
        {"right X inverted on the third slot", M::xinputMode, 2, F::lundenJoy,
         [](SGassinSlotModel &r) { r.specialFeature = {recordTag, 0}; },
         [](FunctionTabPage *p) { qobject_cast<StickTabPage *>(p)->changeXView->rightSwitch->toggleSwitch(); },
         "01 00 00 00 08 00 00 00 D0 0A 00 00 D8 00 00 00 11 09 20 20 04 00 00 00", true},
        {"trigger ranges (20, 230, 0, 255) on the second slot, right knobs moved", M::xinputMode, 1,
         F::lundenTrigger, [](SGassinSlotModel &r) { r.trigger = ranges(20, 230, 0, 255); },
         [](FunctionTabPage *p) {
             // The knobs start from the stored bytes divided by 255: 20 / 255 = 0.0784 and 230 /
             // 255 = 0.902. After the right knobs move, 0.2 * 255 = 51 (0x33) and 0.8 * 255 = 204
             // (0xCC) go out beside the untouched left pair 14 E6.
             auto *trigger = qobject_cast<TriggerTabPage *>(p);
             const SelectionRange left = trigger->leftSliderView->kSlider->selection();
             EXPECT_NEAR(left.start, 0.0784, 1e-4);
             EXPECT_NEAR(left.end, 0.902, 1e-3);
             EXPECT_EQ(trigger->rightSliderView->kSlider->selection(), (SelectionRange{0.0, 1.0}));
             trigger->rightSliderView->kSlider->setSelection({0.2, 0.8});
         },
         "01 00 00 00 08 00 00 00 D0 0A 00 00 B8 00 00 00 11 09 20 20 14 E6 33 CC", false},
        {"L2/R2 swapped on the second slot", M::xinputMode, 1, F::lundenTrigger,
         [](SGassinSlotModel &r) { r.specialFeature = {recordTag, 0}; },
         [](FunctionTabPage *p) { qobject_cast<TriggerTabPage *>(p)->changeTriggerView->rightSwitch->toggleSwitch(); },
         "01 00 00 00 08 00 00 00 D0 0A 00 00 D0 00 00 00 11 09 20 20 80 00 00 00", true},
        {"a Switch trigger's one knob dragged to 0 keeps 0.01 and full travel", M::switchMode, 0, F::lundenTrigger,
         [](SGassinSlotModel &r) { r.trigger = ranges(100, 255, 100, 255); },
         [](FunctionTabPage *p) {
             // On this platform only the start of the range is taken from the slider. A start of 0
             // is raised to 0.01, and 0.01 * 255 = 2.55 rounds to 3; the end is sent as FF
             // although the selection says 0.6. The right side stays at 100 (0x64).
             auto *trigger = qobject_cast<TriggerTabPage *>(p);
             EXPECT_FALSE(trigger->leftSliderView->kSlider->needRight);
             trigger->leftSliderView->kSlider->setSelection({0.0, 0.6});
         },
         "01 00 00 00 08 00 00 00 D0 0A 00 00 B0 00 00 00 11 09 20 20 03 FF 64 FF", false},
        {"vibration levels 3 and 5 on the first slot", M::xinputMode, 0, F::lundenVibration,
         [](SGassinSlotModel &r) { r.rumble = {recordTag, {1.0f, 1.0f}}; },
         [](FunctionTabPage *p) { setLevel(qobject_cast<VibrationTabPage *>(p)->leftSliderView, 3); },
         "01 00 00 00 0C 00 00 00 D0 0A 00 00 74 00 00 00 11 09 20 20 9A 99 19 3F 00 00 80 3F", false},
    };
}

// Adds the opening step that the table-driven tests share, so both run the same edits under
// different conditions.
class SGassinStickTabsTest : public SGassinTabTest
{
protected:
    // Opens the tab an edit belongs to, with the record and the sync flag already in place.
    // Returns null when open() finds a page of another type, so callers assert on it.
    FunctionTabPage *openEdited(const Edit &e, bool sync)
    {
        // This replaces the whole record with the slot's bytes from the controller, so it has to
        // run before prepare(), whose values would otherwise be lost.
        setPlatformAndSlot(e.platform, e.slot);
        KSaveKeyData::shared().isNeedSync = sync;
        e.prepare(record());
        switch (e.tab) {
        case F::lundenJoy: return open<StickTabPage>(e.tab);
        case F::lundenTrigger: return open<TriggerTabPage>(e.tab);
        default: return open<VibrationTabPage>(e.tab);
        }
    }
};

TEST_F(SGassinStickTabsTest, EachEditWritesItsFieldOfTheSGassinBlockAndOnlyTheSwitchesSave)
{
    for (const Edit &e : edits()) {
        SCOPED_TRACE(e.name);
        FunctionTabPage *page = openEdited(e, true);
        ASSERT_NE(page, nullptr);
        // The emulator is shared by all edits in the loop and forget() is not relied on to reset
        // this count, so saves are compared as a difference.
        const int saves = gassin->saveCount();
        e.act(page);
        // Long enough for the range sliders, which write only after resting for about a second,
        // and for the write and a possible save to finish.
        wait(1600);
        const QList<Request> writes = requestsOf(kWrite);
        // Exactly one write: a second one would mean that a single edit was sent twice or touched
        // another field.
        ASSERT_EQ(writes.size(), 1);
        EXPECT_EQ(packet(writes[0]).toHex(' '), hex(e.packet).toHex(' '));
        // A write alone must already be visible in the staged bytes. The block is compared only
        // for the switches, whose edits are followed by a save.
        EXPECT_EQ(gassin->staged().mid(writes[0].offset, writes[0].len), writes[0].payload);
        EXPECT_EQ(gassin->saveCount() - saves, e.saved ? 1 : 0);
        if (e.saved)
            EXPECT_EQ(gassin->block().mid(writes[0].offset, writes[0].len), writes[0].payload);
    }
}

TEST_F(SGassinStickTabsTest, AStoredProfileOrASlotOutsideTheControllersThreeSendsNothingButKeepsTheEdit)
{
    // Each condition alone is enough to keep the page from sending: sync turned off, or a slot
    // state the controller has no record for.
    struct Condition {
        const char *name;
        bool sync;
        int slot; // -1: the edit's own
    };
    // With slot state 3 the fixture still loads a record, the third one, because it limits the
    // index to 2; only the current slot in the manager says 3.
    const Condition conditions[] = {{"a stored profile", false, -1}, {"slot state 3", true, 3}};
    for (const Condition &c : conditions) {
        // Taken by value because the slot is overwritten for the second condition.
        for (Edit e : edits()) {
            SCOPED_TRACE(std::string(c.name) + ": " + e.name);
            if (c.slot >= 0)
                e.slot = c.slot;
            FunctionTabPage *page = openEdited(e, c.sync);
            ASSERT_NE(page, nullptr);
            // Copied after the tab has opened, so that only what the edit itself changes counts as
            // a difference.
            const SGassinSlotModel before = record();
            const int saves = gassin->saveCount();
            e.act(page);
            wait(1600);
            EXPECT_TRUE(requestsOf(kWrite).isEmpty());
            EXPECT_EQ(gassin->saveCount(), saves);
            if (e.changesRecord)
                EXPECT_NE(record(), before) << "the edit stays in the slot record";
        }
    }
}

TEST_F(SGassinStickTabsTest, StickAndTriggerSavesKeepEachOthersBitsAndTheSocdBits)
{
    // Must come before the feature bits are set, since it reloads the record from the controller.
    // Those bits then exist only in memory until the first page saves.
    setPlatformAndSlot(M::xinputMode, 1);
    record().specialFeature = {recordTag, B::invertRightY | kSocd};
    auto *joy = open<StickTabPage>(F::lundenJoy);
    ASSERT_NE(joy, nullptr);
    joy->changeXView->leftSwitch->toggleSwitch();
    wait(800);
    // The old page is destroyed here because open() builds the new one before it lets go of the
    // previous page.
    tab.reset();

    auto *trigger = open<TriggerTabPage>(F::lundenTrigger);
    ASSERT_NE(trigger, nullptr);
    // 09 is the left X inversion (1) plus the right Y inversion (8) that was there before, and the
    // 02 is the untouched kSocd bit.
    EXPECT_EQ(gassin->block().mid(208 + 4, 4), hex("09 00 02 00")) << "the stick page's save";
    trigger->changeTriggerView->rightSwitch->toggleSwitch();
    wait(800);
    tab.reset();

    joy = open<StickTabPage>(F::lundenJoy);
    ASSERT_NE(joy, nullptr);
    EXPECT_TRUE(joy->changeXView->leftSwitch->isOn());
    joy->changeDirectionLeftJoyView->rightSwitch->toggleSwitch(); // turns the left X inversion off
    wait(800);
    EXPECT_FALSE(joy->changeXView->leftSwitch->isOn());
    // The left X bit is gone, and the rest add up as 0x08 + 0x80 + 0x100 + 0x20000 = 0x20188,
    // which is stored as 88 01 02 00.
    const quint32 expected = B::invertRightY | B::swapTriggers | B::swapDpadAndLeftStick | kSocd;
    EXPECT_EQ(record().specialFeature.feature, expected);
    EXPECT_EQ(gassin->block().mid(208, 8), hex("11 09 20 20 88 01 02 00"));
}

// The Switch triggers' one knob may reach the fixed end; that gap of 0 is
// the trigger sliders' own and leaves every other range slider's gap.
TEST_F(SGassinStickTabsTest, TheSwitchTriggerKnobGapIsTheTriggerSlidersOwn)
{
    // Read before any page exists, so that a trigger page changing the common value would be
    // noticed at the end.
    const double shared = RangeSlider::minimumGap;
    setPlatformAndSlot(M::switchMode, 0);
    auto *trigger = open<TriggerTabPage>(F::lundenTrigger);
    ASSERT_NE(trigger, nullptr);
    EXPECT_EQ(trigger->leftSliderView->kSlider->gap(), 0.0);
    EXPECT_EQ(trigger->rightSliderView->kSlider->gap(), 0.0);
    // Opening this tab destroys the trigger page, so the checks on its sliders have to stand
    // above.
    auto *joy = open<StickTabPage>(F::lundenJoy);
    ASSERT_NE(joy, nullptr);
    EXPECT_EQ(joy->leftSliderView->kSlider->gap(), shared);
    EXPECT_EQ(RangeSlider::minimumGap, shared);
}

TEST_F(SGassinStickTabsTest, AShownTabHasKeyReportingOnExceptWhileItWrites)
{
    GamepadManager &gm = GamepadManager::shared();
    auto *joy = open<StickTabPage>(F::lundenJoy);
    ASSERT_NE(joy, nullptr);
    EXPECT_TRUE(gm.openGassinKey());
    // The times add up from this move: at 900 ms the slider has not rested long enough, at 1100 ms
    // the write is under way and at 1700 ms it is over and reporting is on again.
    joy->leftSliderView->kSlider->setSelection({0.2, 0.9});
    wait(900);
    EXPECT_TRUE(gm.openGassinKey()) << "the range waits for the slider to rest";
    wait(200);
    EXPECT_FALSE(gm.openGassinKey()) << "off while the range is written";
    wait(600);
    EXPECT_TRUE(gm.openGassinKey());
    joy->tabHidden();
    EXPECT_FALSE(gm.openGassinKey());

    // A write that ended just before the tab left leaves reporting off.
    joy->tabShown();
    joy->changeXView->rightSwitch->toggleSwitch();
    wait(50);
    joy->tabHidden();
    wait(1000);
    // Counts from the opening of the tab. The earlier range edit wrote without saving, so the one
    // save is the switch's.
    EXPECT_EQ(requestsOf(kSave).size(), 1);
    EXPECT_FALSE(gm.openGassinKey());
}

TEST_F(SGassinStickTabsTest, StickPreviewsFollowTheSettingsFromTheControllersReports)
{
    struct Case {
        const char *name;
        quint32 features;
        ConnectionType connection;
        quint32 buttons;
        int lx, ly;
        std::array<bool, 4> arrows; // up, left, down, right
        bool dotMoved;             // the left ring's dot left its centre
    };
    // Sticks rest at 127, and y grows downwards in the reports: x 100 is left of the centre and y
    // 200 below it. With the swap on, the pad's effect depends on the connection: over the
    // receiver it lights arrows, over USB it moves the dot.
    const Case cases[] = {
        {"swap on: the stick lights LEFT and DOWN", B::swapDpadAndLeftStick, ConnectionType::usb, 0, 100, 200,
         {false, true, true, false}, false},
        {"swap on: a resting stick lights nothing", B::swapDpadAndLeftStick, ConnectionType::usb, 0, 127, 127,
         {false, false, false, false}, false},
        {"swap on over the receiver: the pad lights its arrows", B::swapDpadAndLeftStick, ConnectionType::wireless,
         quint32(rawValue(KeyMap::K_Down) | rawValue(KeyMap::K_Right)), 127, 127, {false, false, true, true}, false},
        {"swap on over USB: the pad moves the left dot", B::swapDpadAndLeftStick, ConnectionType::usb,
         quint32(rawValue(KeyMap::K_Down) | rawValue(KeyMap::K_Right)), 127, 127, {false, false, false, false}, true},
        {"swap off: the pad moves the left dot", 0, ConnectionType::wireless,
         quint32(rawValue(KeyMap::K_Right)), 127, 127, {false, false, false, false}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Connection and feature bits are set before the page is opened, so it starts out with
        // them.
        KSaveGamepadData::shared().connectType = c.connection;
        record().specialFeature = {recordTag, c.features};
        auto *joy = open<StickTabPage>(F::lundenJoy);
        ASSERT_NE(joy, nullptr);
        const QPointF before = joy->leftCircleView->dotCentre();
        report(c.buttons, 0, 0, c.lx, c.ly);
        // isVisibleTo() tests each arrow relative to the picture, so the result does not depend on
        // whether the window itself is on screen.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(joy->directionHighlights[i]->isVisibleTo(joy->controllerImg), c.arrows[i]) << i;
        EXPECT_EQ(joy->leftCircleView->dotCentre() != before, c.dotMoved);
        report(0);
    }

    // The left stick pushed to the upper right: on the ring's edge.
    record().specialFeature = {recordTag, 0};
    auto *joy = open<StickTabPage>(F::lundenJoy);
    ASSERT_NE(joy, nullptr);
    // The offsets are 128 to the right and 127 up, a distance of 180.31. The expected 102.23 is
    // 180.31 * 72 / 127, beyond the ring, while the dot is held at radius 72: 128 / 180.31 * 72 =
    // 51.11 and 127 / 180.31 * 72 = 50.71.
    report(0, 0, 0, 255, 0);
    EXPECT_NEAR(joy->leftCircleView->betweet, 102.23, 0.01);
    const QPointF centre(joy->leftCircleView->width() / 2.0, joy->leftCircleView->height() / 2.0);
    const QPointF d = joy->leftCircleView->dotCentre() - centre;
    EXPECT_NEAR(d.x(), 51.11, 0.01);
    EXPECT_NEAR(d.y(), 50.71, 0.01); // the ring counts y upwards
}

TEST_F(SGassinStickTabsTest, TriggerCurvesShowTheTravelFromTheThresholdOn)
{
    struct Case {
        M platform;
        int l2;
        double shown;
    };
    // 51 / 255 = 0.2 lies below the threshold of 0.25 and 128 / 255 = 0.502 above it. On X-input
    // the curve shows 0 and then the real travel; on the Switch platform it shows the travel up to
    // the threshold and full travel past it.
    const Case cases[] = {
        {M::xinputMode, 51, 0.0}, {M::xinputMode, 128, 128 / 255.0}, {M::switchMode, 51, 0.2}, {M::switchMode, 128, 1.0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.platform) << " " << c.l2);
        setPlatformAndSlot(c.platform, 0);
        record().trigger = ranges(64, 255, 64, 255); // thresholds 0.25
        record().specialFeature = {recordTag, 0};
        auto *trigger = open<TriggerTabPage>(F::lundenTrigger);
        ASSERT_NE(trigger, nullptr);
        report(0, c.l2, 0);
        EXPECT_NEAR(trigger->leftCurvesView->currentValue, c.shown, 1e-3);
    }
}

TEST_F(SGassinStickTabsTest, AHeldTriggerPlaysItsMotorAtALinearAmplitudeAndOneStopOnRelease)
{
    using T = EmulatedGassin::RumbleTest;
    // Strengths are fifths on the sliders and a share of 255 in the motor test: 0.4 is level 2 and
    // amplitude 102, 1.0 is level 5 and amplitude 255.
    record().rumble = {recordTag, {0.4f, 1.0f}};
    auto *vibration = open<VibrationTabPage>(F::lundenVibration);
    ASSERT_NE(vibration, nullptr);
    EXPECT_EQ(vibration->leftSliderView->sliderValue, 2);
    EXPECT_EQ(vibration->rightSliderView->sliderValue, 5);
    report(0);
    wait(200);
    forget();

    struct Step {
        const char *name;
        int l2, r2;
        int waitMs;
        QList<T> tests;
    };
    // The steps build on each other. A held trigger repeats its test, and the amplitude does not
    // depend on how far it is pulled: half of R2 still gives 255. A release sends one {0, 0} and
    // then nothing more.
    const Step steps[] = {
        {"L2 fully pulled", 255, 0, 100, {T{102, 0}}},
        {"still fully pulled, 0.1 s on", 255, 0, 100, {T{102, 0}}},
        {"released", 0, 0, 100, {T{0, 0}}},
        {"still released", 0, 0, 100, {}},
        {"R2 half pulled", 0, 128, 100, {T{0, 255}}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        forget();
        report(0, s.l2, s.r2);
        wait(s.waitMs);
        EXPECT_EQ(gassin->rumbleTests(), s.tests);
    }
    EXPECT_TRUE(vibration->rightHighlight->isAnimating());
}

// L2 or R2 held as a button freezes that motor's test value against the
// analog triggers; both held: the triggers are ignored; any other button
// lets the triggers drive both motors again.
TEST_F(SGassinStickTabsTest, ATriggerHeldAsAButtonLocksItsMotorUntilAnotherButton)
{
    using T = EmulatedGassin::RumbleTest;
    // Button masks for report(), which sends them low byte first: 0x4000 arrives as 0x40 in the
    // second byte.
    constexpr quint32 L2 = 0x4000, R2 = 0x8000, A = 0x2000;
    record().rumble = {recordTag, {0.4f, 1.0f}};
    auto *vibration = open<VibrationTabPage>(F::lundenVibration);
    ASSERT_NE(vibration, nullptr);
    report(0);
    wait(200);
    forget();

    struct Step {
        const char *name;
        quint32 buttons;
        int l2, r2;
        QList<T> tests;
    };
    // In the second step the left motor stays at 102 although its analog value is 0, and only the
    // added button in the third lets it fall to 0. In the fifth, one report with both buttons
    // gives two tests, the left motor first and then both.
    const Step steps[] = {
        {"L2 pressed as a button", L2, 255, 0, {T{102, 0}, T{102, 0}}},
        {"L2 still held, its analog value gone, R2 half pulled", L2, 0, 128, {T{102, 255}}},
        {"another button: the lock is gone", L2 | A, 0, 128, {T{0, 255}}},
        {"all let go", 0, 0, 0, {T{0, 0}}},
        {"both pressed as buttons", L2 | R2, 0, 0, {T{102, 0}, T{102, 255}}},
        {"both held: the released triggers are ignored", L2 | R2, 0, 0, {}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        forget();
        report(s.buttons, s.l2, s.r2);
        wait(150);
        EXPECT_EQ(gassin->rumbleTests(), s.tests);
    }
}

TEST_F(SGassinStickTabsTest, StoredVibrationStrengthsShowAsLevels)
{
    struct Case {
        float left, right;
        int leftLevel, rightLevel;
    };
    // The level is the strength times 5, rounded to the nearest: 0.5 gives 2.5 and shows as 3,
    // 0.05 gives 0.25 and shows as 0, 0.95 gives 4.75 and shows as 5.
    const Case cases[] = {{0.5f, 1.0f, 3, 5}, {0.05f, 0.95f, 0, 5}, {0.55f, 0.2f, 3, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right);
        record().rumble = {recordTag, {c.left, c.right}};
        auto *vibration = open<VibrationTabPage>(F::lundenVibration);
        ASSERT_NE(vibration, nullptr);
        EXPECT_EQ(vibration->leftSliderView->sliderValue, c.leftLevel);
        EXPECT_EQ(vibration->rightSliderView->sliderValue, c.rightLevel);
    }
}

} // namespace

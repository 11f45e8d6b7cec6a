/*
 * Edits the tabs of the Corvat function page against an emulated controller and checks both ends
 * of each edit, the slot record in memory and the bytes the controller receives. The table from
 * edits() serves two tests: on a controller slot an edit gives one field write and then a save, on
 * a stored profile it changes the memory alone. The tests on pictures, stick dots, trigger arcs
 * and motors go the other way, from record, variant, connection or input report to what is shown
 * or played. forget() comes right before an action and wait() after it, so the traffic counted
 * belongs to that action.
 */
#include "models/corvat/tests/CorvatFunctionFixture.h"

#include "models/corvat/CorvatKeyCatalogue.h"
#include "models/corvat/CorvatTabs.h"

#include "gamepad/SlotFieldWriter.h"
#include "device/GamepadHeader.h"
#include "gamepad/views/CircleView.h"
#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/CurvesView.h"
#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/TriggerTabPage.h"
#include "gamepad/views/VibrationTabPage.h"
#include "gamepad/views/CustomImageView.h"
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
using CK = CorvatKeyType;
namespace B = SpecialFeatureBits;

using CorvatTabsTest = CorvatFunctionTest;

// Puts a level row where a user's drag would leave it. The handler has to be called by hand after
// the value is set and redrawn, since that call is what passes the level on to be written.
void setLevel(CustomLevelSliderAndTextView *row, int level)
{
    row->sliderValue = level;
    row->refreshSlider();
    row->handlerSliderValue(level);
}

// One edit on a tab, and the field write it gives on the controller.
struct Edit {
    const char *name;
    // Counted from 0, so 2 is the third slot.
    int slot;
    F tab;
    // Runs with its tab already selected and past its settling time.
    std::function<void(CorvatFunctionVC *)> act;
    QByteArray packet; // header and payload
    // Checks the same edit in the memory record, in the record's own units and not as packet
    // bytes.
    std::function<bool(const CorvatSlotModel &)> stored;
};

// In these packets the second word is the payload length and the fourth the offset in the slot
// block, both little-endian: E4 00 00 00 is 228, the first entry of the key table. Apart from the
// key edit, the payload opens with the four bytes 11 09 20 20 and the values follow.
QList<Edit> edits()
{
    const auto hex = [](const char *t) { return QByteArray::fromHex(QByteArray(t).replace(' ', "")); };
    return {
        {"Key_A to Key_B on the first slot", 0, F::lundenMapping,
         [](CorvatFunctionVC *p) {
             // The chosen key comes first and the key being remapped second: Key_A's entry, index
             // 0, receives Key_B's value 0x1000, sent as 00 10 00 00.
             qobject_cast<ControllerMappingView *>(p->tabPage(F::lundenMapping))
                 ->handleKeyChosen(quint8(CK::Key_B), quint8(CK::Key_A));
         },
         hex("01 00 00 00 04 00 00 00 38 06 00 00 E4 00 00 00 00 10 00 00 00 00 00 00"),
         [](const CorvatSlotModel &r) { return r.mapKey.key[0] == 0x1000; }},
        {"stick ranges 0.1-0.9 and 0-1 on the first slot", 0, F::lundenJoy,
         [](CorvatFunctionVC *p) {
             auto *joy = qobject_cast<StickTabPage *>(p->tabPage(F::lundenJoy));
             // Stick ranges are stored in 128ths, rounded: 0.1 gives 12.8 and so 13 (0D), 0.9
             // gives 115.2 and so 115 (73), 1.0 gives 128 (80). Both sticks share one field, so
             // the two selections must end up in a single write.
             joy->leftSliderView->kSlider->setSelection({0.1, 0.9});
             joy->rightSliderView->kSlider->setSelection({0.0, 1.0});
         },
         hex("01 00 00 00 08 00 00 00 38 06 00 00 98 00 00 00 11 09 20 20 0D 73 00 80"),
         [](const CorvatSlotModel &r) { return r.joystick.range[0].startValue == 13 && r.joystick.range[1].endValue == 128; }},
        {"trigger ranges on the third slot", 2, F::lundenTrigger,
         [](CorvatFunctionVC *p) {
             auto *trigger = qobject_cast<TriggerTabPage *>(p->tabPage(F::lundenTrigger));
             // Trigger ranges use a scale of 255 and not the sticks' 128: 0.2 gives 51 (33), 0.8
             // gives 204 (CC) and 1.0 gives FF.
             trigger->leftSliderView->kSlider->setSelection({0.0, 1.0});
             trigger->rightSliderView->kSlider->setSelection({0.2, 0.8});
         },
         hex("01 00 00 00 08 00 00 00 38 06 00 00 C0 00 00 00 11 09 20 20 00 FF 33 CC"),
         [](const CorvatSlotModel &r) { return r.trigger.range[1].startValue == 0x33; }},
        {"vibration levels 5 and 2 on the second slot", 1, F::lundenVibration,
         [](CorvatFunctionVC *p) {
             auto *vibration = qobject_cast<VibrationTabPage *>(p->tabPage(F::lundenVibration));
             // Only the row's value is set here. The handler call for the left row then writes
             // both motors at once, each as level / 5 in a float: 5 gives 1.0 and 2 gives 0.4.
             vibration->rightSliderView->sliderValue = 2;
             setLevel(vibration->leftSliderView, 5);
         },
         hex("01 00 00 00 0C 00 00 00 38 06 00 00 80 00 00 00 11 09 20 20 00 00 80 3F CD CC CC 3E"),
         [](const CorvatSlotModel &r) { return r.rumble.zoomOut.front() == 1.0f && r.rumble.zoomOut.back() == 0.4f; }},
    };
}

TEST_F(CorvatTabsTest, EachTabWritesItsFieldOfTheCorvatBlockThenSavesOnceAcknowledged)
{
    for (const Edit &e : edits()) {
        SCOPED_TRACE(e.name);
        setPlatformAndSlot(M::xinputMode, e.slot);
        ASSERT_TRUE(open(e.slot));
        page->selectTab(e.tab);
        wait(1100); // the stick and trigger pages take no range in their first second
        // Drops what opening the page and selecting the tab have sent, so that the count of two
        // below is the edit's own.
        forget();
        e.act(page);
        wait(1200);
        const QList<QByteArray> out = sent();
        // Exactly one write and one save: an edit that touches two controls must not send the
        // field twice, nor save twice.
        ASSERT_EQ(out.size(), 2);
        // Only the leading bytes are compared, since the packet sent may be longer than the header
        // and payload listed.
        EXPECT_EQ(out[0].left(e.packet.size()), e.packet);
        EXPECT_TRUE(isSave(out[1]));
        EXPECT_TRUE(e.stored(record()));
        // The listed packet's own header says where to look in the controller's block and how many
        // bytes count. For the key edit that is 4 bytes at 228; the zeros after them are not
        // compared.
        const auto h = GamepadHeader::fromBytes(e.packet.left(GamepadHeader::size));
        EXPECT_EQ(corvat->block().mid(h->offset, h->len), e.packet.mid(GamepadHeader::size, h->len));
        // Each round opens a page for its own slot, so this one is removed first.
        delete page.data();
    }
}

TEST_F(CorvatTabsTest, AStoredProfileChangesOnlyTheMemory)
{
    for (const Edit &e : edits()) {
        SCOPED_TRACE(e.name);
        setPlatformAndSlot(M::xinputMode, e.slot);
        KSaveKeyData::shared().isNeedSync = false;
        // Taken before the page opens, so a write made while opening would show up as well.
        const QByteArray before = corvat->block();
        ASSERT_TRUE(open(10));
        page->selectTab(e.tab);
        wait(1100);
        forget();
        e.act(page);
        wait(1200);
        EXPECT_TRUE(writes().isEmpty());
        EXPECT_EQ(saves(), 0);
        // Shows that the edit did take effect; without this check the test would also pass if the
        // action did nothing.
        EXPECT_TRUE(e.stored(record()));
        EXPECT_EQ(corvat->block(), before);
        delete page.data();
    }
}

TEST_F(CorvatTabsTest, TheTurboAndScreenshotFunctionsTakeTheStarPosition)
{
    // The writer is used directly, with no page open, so the offset depends on its key lookup
    // alone.
    SlotFieldWriter writer(CorvatProfile::fields());
    struct Case {
        KeyMap source;
        quint32 offset;
    };
    // An entry is 4 bytes wide from 228 on: index 12 lies at 276 and index 21 at 312. K_P4 is the
    // counterexample, a key that keeps a position of its own.
    for (const Case c : {Case{KeyMap::K_Turbo, 228 + 4 * 12}, Case{KeyMap::K_ScreenShot, 228 + 4 * 12},
                         Case{KeyMap::K_Star, 228 + 4 * 12}, Case{KeyMap::K_P4, 228 + 4 * 21}}) {
        SCOPED_TRACE(qint64(c.source));
        forget();
        writer.remapKey(c.source, KeyMap::K_A);
        wait(100);
        const QList<QByteArray> w = writes();
        ASSERT_EQ(w.size(), 1);
        EXPECT_EQ(GamepadHeader::fromBytes(w[0].left(GamepadHeader::size))->offset, c.offset);
    }
}

TEST_F(CorvatTabsTest, TheStickAndTriggerSwitchesKeepEachOthersAndUnknownBitsWithNoCrc)
{
    // A bit that neither tab edits; it has to survive both read-modify-write rounds.
    constexpr quint32 unknown = 0x10000;
    record().specialFeature = {recordTag, B::swapTriggers | B::invertRightY | unknown};
    ASSERT_TRUE(open());

    page->selectTab(F::lundenJoy);
    wait(100);
    forget();
    // Turns invertLeftX on. The value sent is 0x10089: swapTriggers (0x80), the two inversions
    // (together 0x09) and the unknown bit.
    qobject_cast<StickTabPage *>(page->tabPage(F::lundenJoy))->changeXView->leftSwitch->toggleSwitch();
    wait(600);
    QList<QByteArray> w = writes();
    ASSERT_EQ(w.size(), 1);
    EXPECT_EQ(w[0].left(24), hex("01 00 00 00 08 00 00 00 38 06 00 00 C8 00 00 00 11 09 20 20 89 00 01 00"));

    page->selectTab(F::lundenTrigger);
    wait(100);
    forget();
    // swapTriggers was set in the record, so this toggle clears it: 0x10089 becomes 0x10009, and
    // the inversion just made on the stick tab must still be there.
    qobject_cast<TriggerTabPage *>(page->tabPage(F::lundenTrigger))->changeTriggerView->rightSwitch->toggleSwitch();
    wait(600);
    w = writes();
    ASSERT_EQ(w.size(), 1);
    EXPECT_EQ(w[0].left(24), hex("01 00 00 00 08 00 00 00 38 06 00 00 C8 00 00 00 11 09 20 20 09 00 01 00"));
    EXPECT_EQ(record().specialFeature.feature, B::invertLeftX | B::invertRightY | unknown);
    // The field starts at 200 with its 4-byte tag, so the feature bits lie at 204.
    EXPECT_EQ(corvat->block().mid(200 + 4, 4), hex("09 00 01 00"));
}

TEST_F(CorvatTabsTest, HoldingATriggerPlaysItsMotorAFifthOfASecondLaterAtALinearAmplitude)
{
    using T = EmulatedCorvat::RumbleTest;
    // Set before the page opens, because the rows take their levels from the record: 0.6 and 0.4
    // times 5 show as 3 and 2.
    record().rumble = {recordTag, {0.6f, 0.4f}};
    ASSERT_TRUE(open());
    page->selectTab(F::lundenVibration);
    auto *vibration = tab<VibrationTabPage>(F::lundenVibration);
    ASSERT_NE(vibration, nullptr);
    EXPECT_EQ(vibration->leftSliderView->sliderValue, 3);
    EXPECT_EQ(vibration->rightSliderView->sliderValue, 2);
    vibration->rightSliderView->sliderValue = 0;
    vibration->rightSliderView->refreshSlider();
    wait(600); // the first report of released triggers stops the motors once

    struct Step {
        const char *name;
        int l2, r2;
        QList<T> tests; // logged by the controller 0.3 s later
    };
    // The steps build on each other: a motor command is expected only when the wanted state
    // changes, so the second released report gives none. Level 3 is 0.6 of full strength, and 0.6
    // * 255 is 153, however far the trigger is pressed.
    const Step steps[] = {
        {"RT over a motor at 0", 0, 200, {}},
        {"LT at level 3", 200, 0, {T{153, 0}}},
        {"released", 0, 0, {T{0, 0}}},
        {"still released", 0, 0, {}},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        forget();
        corvat->scriptKeyReports({keyReport(0, s.l2, s.r2)});
        wait(150);
        // The delay holds for the stop too. The two waits of 150 ms put one check before the 0.2 s
        // mark and one after it.
        EXPECT_TRUE(corvat->rumbleTests().isEmpty()) << "not before 0.2 s";
        wait(150);
        EXPECT_EQ(corvat->rumbleTests(), s.tests);
    }
    EXPECT_FALSE(vibration->leftHighlight->isAnimating());
}

TEST_F(CorvatTabsTest, PicturesFollowTheVariantAndTheBackTheConnection)
{
    struct Case {
        int variant;
        M platform;
        const char *front, *back, *trigger;
    };
    // The variant picks the picture set and the platform only the back: dinput shows the Bluetooth
    // back, xinput and switch the 2.4G one.
    const Case cases[] = {
        {3, M::dinputMode, "Cobbet-Map-x", "cobbet-x-bt", "Cobbet-Trigger-x"},
        {3, M::xinputMode, "Cobbet-Map-x", "cobbet-x-2.4", "Cobbet-Trigger-x"},
        {2, M::dinputMode, "Cobbet-Map-m", "cobbet-m-bt", "Cobbet-Trigger-m"},
        {2, M::switchMode, "Cobbet-Map-m", "cobbet-m-2.4", "Cobbet-Trigger-m"},
        {1, M::xinputMode, "Cobbet-map-正面", "Cobbet-map-2.4G", "Cobbet-扳机"},
        {1, M::dinputMode, "Cobbet-map-正面", "Cobbet-map-蓝牙", "Cobbet-扳机"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.back);
        CorvatProfile::setVariant(c.variant);
        setPlatformAndSlot(c.platform, 0);
        ASSERT_TRUE(open());
        auto *mapping = tab<ControllerMappingView>(F::lundenMapping);
        EXPECT_EQ(mapping->controllerImg->imageName(), c.front);
        mapping->switchSide(true);
        EXPECT_EQ(mapping->controllerImg->imageName(), c.back);
        // Read after the mapping tab was turned to its back, which must not turn the pictures of
        // the other tabs.
        EXPECT_EQ(tab<StickTabPage>(F::lundenJoy)->controllerImg->imageName(), c.front);
        EXPECT_EQ(tab<TriggerTabPage>(F::lundenTrigger)->controllerImg->imageName(), c.trigger);
        EXPECT_EQ(tab<VibrationTabPage>(F::lundenVibration)->controllerImg->imageName(), c.front);
        delete page.data();
    }
}

TEST_F(CorvatTabsTest, TheMappingTabDrawsTheFrontAndBackKeysAndNeverTheTurboKey)
{
    for (M platform : {M::switchMode, M::xinputMode}) {
        SCOPED_TRACE(int(platform));
        setPlatformAndSlot(platform, 0);
        ASSERT_TRUE(open());
        auto *mapping = tab<ControllerMappingView>(F::lundenMapping);
        // Turbo and Home have no image at all, on either side, whereas a key of the side turned
        // away keeps its image and is only hidden.
        EXPECT_EQ(mapping->keyImage(quint8(CK::Key_Turbo)), nullptr);
        EXPECT_EQ(mapping->keyImage(quint8(CK::Key_Home)), nullptr);
        EXPECT_TRUE(mapping->keyImage(quint8(CK::Key_A))->isVisible());
        EXPECT_FALSE(mapping->keyImage(quint8(CK::Key_PL))->isVisible());
        mapping->switchSide(true);
        EXPECT_FALSE(mapping->keyImage(quint8(CK::Key_A))->isVisible());
        EXPECT_TRUE(mapping->keyImage(quint8(CK::Key_PL))->isVisible());
        delete page.data();
    }
}

TEST_F(CorvatTabsTest, StickDotsIgnoreTheInversionsAndSwapOnlyOverUsb)
{
    struct Case {
        const char *name;
        ConnectionType connection;
        quint32 features;
        bool rightStick;
        bool dotOnRightRing;
    };
    // A stick's dot changes rings only with swapSticks over USB. The inverted rows still expect
    // the dot to the right of the centre, so the inversion bit must not be applied to the drawing.
    const Case cases[] = {
        {"left stick, left X inverted", ConnectionType::usb, B::invertLeftX, false, false},
        {"left stick, sticks swapped over USB", ConnectionType::usb, B::swapSticks, false, true},
        {"left stick, sticks swapped over Bluetooth", ConnectionType::ble, B::swapSticks, false, false},
        {"right stick, sticks swapped over the receiver", ConnectionType::wireless, B::swapSticks, true, true},
        {"right stick, sticks swapped over USB", ConnectionType::usb, B::swapSticks | B::invertLeftX, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KSaveGamepadData::shared().connectType = c.connection;
        record().specialFeature = {recordTag, c.features};
        ASSERT_TRUE(open());
        page->selectTab(F::lundenJoy);
        auto *joy = tab<StickTabPage>(F::lundenJoy);
        // The stick pushed fully right, as the controller reports it.
        corvat->scriptKeyReports({c.rightStick ? keyReport(0, 0, 0, 127, 127, 255, 127) : keyReport(0, 0, 0, 255, 127)});
        wait(100);
        CircleView *ring = c.dotOnRightRing ? joy->rightCircleView : joy->leftCircleView;
        CircleView *other = c.dotOnRightRing ? joy->leftCircleView : joy->rightCircleView;
        // The ring's centre is at 72 and a full push moves the dot by 72 more, to 144.
        EXPECT_NEAR(ring->dotCentre().x(), 72 + 72, 1e-6) << "the dot lies right of the centre";
        EXPECT_NE(other->dotCentre().x(), 72 + 72);
        delete page.data();
    }
}

TEST_F(CorvatTabsTest, TheTriggerArcsSwapOnlyOverUsbAndShowTheRawTravel)
{
    struct Case {
        ConnectionType connection;
        double left, right;
    };
    for (const Case c : {Case{ConnectionType::usb, 0.2, 1.0}, Case{ConnectionType::ble, 1.0, 0.2},
                         Case{ConnectionType::wireless, 1.0, 0.2}}) {
        SCOPED_TRACE(int(c.connection));
        KSaveGamepadData::shared().connectType = c.connection;
        record().specialFeature = {recordTag, B::swapTriggers};
        ASSERT_TRUE(open());
        page->selectTab(F::lundenTrigger);
        auto *trigger = tab<TriggerTabPage>(F::lundenTrigger);
        EXPECT_EQ(trigger->changeTriggerView->rightSwitch->isOn(), true);
        // 51 of 255 is 0.2 and 255 is 1.0. With swapTriggers set, the USB row expects the left arc
        // to show the right trigger's 0.2; on the other connections each arc keeps its own
        // trigger.
        trigger->triggersMoved(255, 51);
        EXPECT_DOUBLE_EQ(trigger->leftCurvesView->currentValue, c.left);
        EXPECT_DOUBLE_EQ(trigger->rightCurvesView->currentValue, c.right);
        delete page.data();
    }
}

} // namespace

/*
 * Drives the light tab against an emulated controller and checks which requests go out, in what
 * order, and what stays in the slot record. A choice on the page changes the record at once, while
 * the theme, the mode and the save follow as traffic that a further change may have to wait for.
 * The tests therefore choose, let time pass with wait(), and then read the controller's logs and
 * block. Platform, slot and record have to be set before the tab is opened.
 */
#include "models/gassin/tests/SGassinStickTabFixture.h"

#include "models/gassin/SGassinLightView.h"

#include "emulator/EmulatedHubDevices.h"

#include "device/RecordMacroFunRecord.h"
#include "kit/CircleRingView.h"

#include <functional>
#include <memory>

namespace {

using M = GamepadMode;
using F = FunctionType;

// The tab of an S_Gassin is a CorvatLightView, so the tests work through that type. Opening can
// give null, hence the assertion after each openLight().
class SGassinLightViewTest : public SGassinTabTest
{
protected:
    CorvatLightView *openLight() { return open<CorvatLightView>(F::light); }

    // The traffic of a light write, in order.
    QList<quint16> lightTraffic() const
    {
        // Keeps repeats and order and drops other commands, so that a test can compare the whole
        // list exactly.
        QList<quint16> out;
        for (quint16 c : gassin->commandLog())
            if (c == kWrite || c == kSave || c == kSetMode || c == kGetMode)
                out << c;
        return out;
    }
};

TEST_F(SGassinLightViewTest, ShowingAsksForTheModeAndTheAnswerSetsIt)
{
    // Mode 4 is what the page must turn into solid; it learns it from the controller's answer.
    gassin->setLightMode(4);
    auto *page = openLight();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->rgbtype, RGBType::solid);
    EXPECT_TRUE(page->downView()->showTiplb->isVisibleTo(page->downView()));

    gassin->setLightMode(9); // no mode: nothing changes
    page->tabShown();
    wait(300);
    // The one kGetMode is from the second showing: the question was asked, and its answer 9 left
    // the page at solid.
    EXPECT_EQ(lightTraffic(), QList<quint16>{kGetMode});
    EXPECT_EQ(page->rgbtype, RGBType::solid);
}

TEST_F(SGassinLightViewTest, EachModeWritesItsThemeThenTheModeThenSaves)
{
    struct Case {
        const char *name;
        M platform;
        int slot;
        std::function<void(SGassinSlotModel &)> prepare;
        std::function<void(CorvatLightView *)> act;
        // The platform is in the high byte and the slot in the low one: X-input is 3 and the third
        // slot is 2, giving 0x0302.
        quint16 cmdParams;
        // Themes of one kind lie slot after slot. Chase starts at 2384 with 12 bytes a slot, so
        // the third slot is at 2384 + 2 x 12 = 2408.
        QList<quint32> offsets;
        // A long theme goes out in pieces of at most 45 bytes: the 100 bytes of custom colours
        // make 45, 45 and 10, and each offset is the one before plus its length, 2468 + 45 = 2513.
        QList<quint16> lengths;
        // Colours go out lowest byte first: 0xFFFF0000 becomes 00 00 FF FF. The chase record is
        // prepared with 0 as its first field, yet the piece must start with 11 09 20 20.
        const char *firstPiece;
        QList<quint16> modes; // the 0x40 requests' parameters
    };
    const QList<Case> cases = {
        {"chase on the third slot in X-input", M::xinputMode, 2,
         [](SGassinSlotModel &r) { r.dynamic = {0, 0xFFFF0000, 0xFF0000FF}; },
         [](CorvatLightView *p) { p->chooseEffect(1); }, 0x0302, {2408}, {12},
         "11 09 20 20 00 00 FF FF FF 00 00 FF", {2}},
        {"custom colours on the first slot", M::switchMode, 0, [](SGassinSlotModel &) {},
         [](CorvatLightView *p) { p->chooseCustom(); }, 0x0000, {2468, 2513, 2558}, {45, 45, 10}, "11 09 20 20",
         {4}},
        {"hotwheel on the second slot", M::dinputMode, 1, [](SGassinSlotModel &r) { r.hotwheel.speed = 7; },
         [](CorvatLightView *p) { p->chooseEffect(2); }, 0x0101, {2436}, {16}, "11 09 20 20", {3}},
        {"off: no theme, the mode sent twice", M::xinputMode, 0, [](SGassinSlotModel &) {},
         [](CorvatLightView *p) { p->choosePreset(); }, 0, {}, {}, "", {5, 5}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setPlatformAndSlot(c.platform, c.slot);
        c.prepare(record());
        // Puts back the mode that the case before may have changed. The chase case then chooses
        // the mode already running, which must still be written.
        gassin->setLightMode(2);
        auto *page = openLight();
        ASSERT_NE(page, nullptr);
        // The count runs on from case to case, so only the difference is compared.
        const int saves = gassin->saveCount();
        c.act(page);
        wait(1500);
        const QList<Request> writes = requestsOf(kWrite);
        QList<quint32> offsets;
        QList<quint16> lengths;
        for (const Request &w : writes) {
            offsets << w.offset;
            lengths << w.len;
            EXPECT_EQ(w.cmdParams, c.cmdParams);
            EXPECT_EQ(w.totalLen, 2768u);
        }
        EXPECT_EQ(offsets, c.offsets);
        EXPECT_EQ(lengths, c.lengths);
        // Off writes no theme, and there is no first request to look at.
        if (!writes.isEmpty())
            EXPECT_TRUE(writes[0].payload.startsWith(hex(c.firstPiece))) << writes[0].payload.toHex(' ').constData();
        EXPECT_EQ(gassin->lightModeWrites(), c.modes);
        // For custom colours this makes three writes, one mode and one save; for off, two modes
        // and one save.
        QList<quint16> order(writes.size(), kWrite);
        order += QList<quint16>(c.modes.size(), kSetMode);
        order << kSave;
        EXPECT_EQ(lightTraffic(), order);
        EXPECT_EQ(gassin->saveCount() - saves, 1);
    }
}

// The colour picker reports its colour when it is first laid out; that is
// no choice of the user's and must not replace the stored colours.
TEST_F(SGassinLightViewTest, ShowingThePickerForTheFirstTimeKeepsTheStoredColours)
{
    record().dynamic = {recordTag, 0xFF654321, 0xFF123456};
    gassin->setLightMode(5); // off: the picker is hidden
    auto *page = openLight();
    ASSERT_NE(page, nullptr);
    // Guards the premise: only a picker still hidden here is laid out for the first time by
    // chooseEffect().
    ASSERT_FALSE(page->pickerVisible());
    page->chooseEffect(1);
    wait(1500);
    const QList<Request> writes = requestsOf(kWrite);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes[0].payload.toHex(' '), hex("11 09 20 20 21 43 65 FF 56 34 12 FF").toHex(' '));
    EXPECT_EQ(record().dynamic.bgColor, 0xFF123456u);
}

TEST_F(SGassinLightViewTest, AChangeWithinTheWaitIsKeptAndWrittenOnceTheWaitIsOver)
{
    auto *page = openLight();
    ASSERT_NE(page, nullptr);
    // The first write goes out at once. The colour follows at 200 ms, the count at 300 ms still
    // finds one write, and the second comes after 350 ms.
    page->chooseEffect(1);
    wait(200);
    page->colorPicked(QColor(0, 255, 0)); // the background colour
    EXPECT_EQ(record().dynamic.bgColor, 0xFF00FF00u) << "kept in the slot record at once";
    wait(100);
    EXPECT_EQ(requestsOf(kWrite).size(), 1) << "not within 0.35 s of the first write";
    wait(1500);
    const QList<Request> writes = requestsOf(kWrite);
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[1].payload.mid(8, 4), hex("00 FF 00 FF"));
    // The second write brings its mode along, though the mode is the same.
    EXPECT_EQ(gassin->lightModeWrites(), (QList<quint16>{2, 2}));
    // The background colour is the third four-byte field of the chase theme, hence 8 past the
    // first slot's start.
    EXPECT_EQ(gassin->block().mid(2384 + 8, 4), hex("00 FF 00 FF"));
}

// Either condition alone must stop the traffic: no syncing with slot 0, or syncing with slot 3,
// where the valid slots are 0 to 2. The picked colour must still reach the record, and switching
// to off afterwards must not remove it.
TEST_F(SGassinLightViewTest, AStoredProfileOrASlotOutsideTheThreeKeepsTheEditAndSendsNothing)
{
    struct Case {
        const char *name;
        bool sync;
        int slot;
    };
    const Case cases[] = {{"a stored profile", false, 0}, {"slot state 3", true, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setPlatformAndSlot(M::xinputMode, c.slot);
        KSaveKeyData::shared().isNeedSync = c.sync;
        auto *page = openLight();
        ASSERT_NE(page, nullptr);
        page->chooseEffect(1);
        page->colorPicked(QColor(0x12, 0x34, 0x56));
        page->choosePreset();
        // Long enough for a write that was merely held back to show up.
        wait(1500);
        EXPECT_EQ(lightTraffic(), QList<quint16>{});
        EXPECT_EQ(record().dynamic.bgColor, 0xFF123456u);
    }
}

TEST_F(SGassinLightViewTest, RingSelectionsCombineAndSyncMirrorsTheLeftRing)
{
    auto *page = openLight();
    ASSERT_NE(page, nullptr);
    page->leftRingSelected({1, 3});
    page->rightRingSelected({0});
    // Segments of the right ring are numbered on from the left ring's twelve, so its segment 0 is
    // 12.
    EXPECT_EQ(page->chooseLightNub, (QList<int>{1, 3, 12}));

    page->syncSwitched(true);
    EXPECT_TRUE(page->downView()->rightRingView->isInteractionDisabled);
    page->leftRingSelected({0, 5});
    // The right ring's own selection is replaced by the left one shifted by 12: 0 and 5 add 12 and
    // 17.
    EXPECT_EQ(page->chooseLightNub, (QList<int>{0, 5, 12, 17}));

    // The lower view alone, without the page: it must report both rings in the same combined
    // numbering.
    CorvatFunctionLightDownView down(SGassinLightView::rings(), nullptr);
    QList<int> reported;
    down.onSegmentSelected = [&reported](const QList<int> &s) { reported = s; };
    down.leftRingView->onSegmentSelected({1, 3});
    down.rightRingView->onSegmentSelected({0});
    EXPECT_EQ(reported, (QList<int>{1, 3, 12}));
}

// A Pavlin keyboard beside the controller, the hub's keyboard: the tab
// shown, a light write and the tab left send the keyboard no key-report
// switch and nothing that changes it (it was not asked for); the
// controller takes its write.
TEST_F(SGassinLightViewTest, AKeyboardBesideIsSentNothing)
{
    HidDeviceInfo info;
    info.vendorId = gassin->info().vendorId;
    info.productId = 0x202E;
    info.reportSize = 64;
    info.systemHandle = QStringLiteral("emulated-keyboard");
    auto keyboard = std::make_unique<EmulatedPavlinKeyboard>(info);
    // Both products are listed, so that the controller stays matched when the keyboard is plugged
    // in.
    rig->backend->setMatchingList({{info.vendorId, gassin->info().productId}, {info.vendorId, info.productId}});
    rig->backend->plug(keyboard.get());
    scheduler.runUntilIdle();
    rig->hub->connectedPavlinKBDevice = rig->hub.makePavlinKBDevice(keyboard->info());
    ASSERT_TRUE(rig->hub->connectedPavlinKBDevice);
    scheduler.runUntilIdle();
    // Set after the keyboard has connected, so that the controller is the current device when the
    // tab opens.
    KDeviceManager::shared().connectedDevice = DeviceType::S_Gassin;
    // Collects the fourth byte of each such report; the size check keeps a report of just three
    // bytes from being read past its end.
    const auto keyReports = [&keyboard] {
        QList<quint8> values;
        for (const QByteArray &r : keyboard->outputReports())
            if (r.startsWith(QByteArray::fromHex("810408")) && r.size() > 3)
                values << quint8(r.at(3));
        return values;
    };
    // Drops what connecting caused, leaving only what the tab sends.
    keyboard->clearRecorded();

    auto *page = openLight();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(keyReports(), QList<quint8>{});
    page->chooseEffect(1);
    wait(1000);
    EXPECT_EQ(requestsOf(kWrite).size(), 1);
    page->tabHidden();
    wait(1000);
    EXPECT_EQ(keyReports(), QList<quint8>{});
    EXPECT_EQ(keyboard->stateChangingRequests(), 0);

    // The tab goes first, then the hub's device, then the plug, all while the keyboard object
    // still lives. The page pointer must not be used after this.
    tab.reset();
    rig->hub->connectedPavlinKBDevice.reset();
    rig->backend->unplug(keyboard.get());
    scheduler.runUntilIdle();
}

TEST_F(SGassinLightViewTest, TheTabHasKeyReportingOff)
{
    // Switched on first, so that the false below can only come from opening the tab.
    GamepadManager::shared().setOpenGassinKey(true);
    auto *page = openLight();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(GamepadManager::shared().openGassinKey());
}

} // namespace

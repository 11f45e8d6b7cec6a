#include "models/corvat/tests/CorvatTabFixture.h"
#include "models/corvat/CorvatModel.h"

#include "models/corvat/CorvatChooseKeyView.h"
#include "models/corvat/CorvatGyroscopeTab.h"

#include "models/corvat/CorvatProfile.h"

#include "device/GamepadManager.h"
#include "device/KDeviceManager.h"
#include "gamepad/ControllerMacroTransfer.h"
#include "gamepad/ControllerFieldWriter.h"
#include "gamepad/ControllerWriteSession.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHubDevices.h"
#include "gamepad/views/CustomImageView.h"
#include "kit/LightRows.h"

#include <functional>

namespace {

using Req = EmulatedConfigController::Request;
constexpr quint16 kCmdWrite = 0x0001;
constexpr quint16 kCmdSave = 0x0006;
constexpr quint32 kFlag = 0x20200911;

QByteArray bytesOf(const SixAxisParamsRecord &r) { return r.toBytes(); }

SixAxisParamsRecord motion(quint32 flag, quint32 keys, quint8 way, quint8 sens, quint8 dead, quint8 mapping)
{
    SixAxisParamsRecord r;
    r.flag = flag;
    r.keysMap = keys;
    r.triggerMode = way;
    r.sensitivity = sens;
    r.deadCompensate = dead;
    r.mappingType = mapping;
    return r;
}

class CorvatGyroscopeTabTest : public CorvatTabTest
{
protected:
    void SetUp() override
    {
        CorvatTabTest::SetUp();
        memory() = SixAxisParamsRecord{};
    }

    CorvatGyroscopeTab *openTab() { return open<CorvatGyroscopeTab>(FunctionType::gyroscope); }

    static SixAxisParamsRecord &memory() { return CorvatConfigData::shared().currentCorvatConfig.sixaxis; }
    QByteArray onDevice(int slot) const { return corvat->block().mid(1172 + 12 * slot, 12); }
};

// Each choice of the page, from a cleared record, as the 12 bytes written
// into the current slot's motion field (offset 1172 + 12 x slot, totalLen
// 12), followed by the save; the record then sits in memory and, saved,
// on the controller.
TEST_F(CorvatGyroscopeTabTest, EachChoiceWritesTheMotionRecordOfTheSlotThenSaves)
{
    using Act = std::function<void(CorvatGyroscopeTab *)>;
    struct Case {
        const char *what;
        int slot;
        Act act;
        SixAxisParamsRecord expected;
    };
    const QList<Case> cases{
        {"right stick", 0, [](auto *t) { t->chooseMapping(1); }, motion(kFlag, 0, 0, 0, 0, 1)},
        {"left stick", 1, [](auto *t) { t->chooseMapping(2); }, motion(kFlag, 0, 0, 0, 0, 2)},
        {"off", 2, [](auto *t) { t->chooseMapping(0); }, motion(0, 0, 0, 0, 0, 0)},
        {"hold", 1, [](auto *t) { t->chooseTriggerMode(0); }, motion(0, 0, 1, 0, 0, 0)},
        {"toggle", 1, [](auto *t) { t->chooseTriggerMode(1); }, motion(0, 0, 2, 0, 0, 0)},
        {"key A", 1, [](auto *t) { t->chooseKey(CorvatKeyType::Key_A); }, motion(0, 0x2000, 0, 0, 0, 0)},
        {"key Select", 1, [](auto *t) { t->chooseKey(CorvatKeyType::Key_Reduce); }, motion(0, 0x8, 0, 0, 0, 0)},
        {"key back right", 1, [](auto *t) { t->chooseKey(CorvatKeyType::Key_R4); },
         motion(0, 0x40000000, 0, 0, 0, 0)},
        {"key turbo", 1, [](auto *t) { t->chooseKey(CorvatKeyType::Key_Turbo); }, motion(0, 0x10000, 0, 0, 0, 0)},
        {"sensitivity 0", 1, [](auto *t) { t->setSensitivity(0); }, motion(0, 0, 0, 1, 0, 0)},
        {"sensitivity 0.5", 1, [](auto *t) { t->setSensitivity(0.5); }, motion(0, 0, 0, 5, 0, 0)},
        {"sensitivity 1", 1, [](auto *t) { t->setSensitivity(1); }, motion(0, 0, 0, 10, 0, 0)},
        {"dead zone 0", 1, [](auto *t) { t->setDeadZone(0); }, motion(0, 0, 0, 0, 1, 0)},
        {"dead zone 0.5", 1, [](auto *t) { t->setDeadZone(0.5); }, motion(0, 0, 0, 0, 50, 0)},
        {"dead zone 1", 2, [](auto *t) { t->setDeadZone(1); }, motion(0, 0, 0, 0, 100, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        GamepadManager::shared().currentSlot = ConfigSlotState(c.slot);
        memory() = SixAxisParamsRecord{};
        auto *t = openTab();
        ASSERT_NE(t, nullptr);
        c.act(t);
        wait(1000);

        const auto writes = requestsOf(kCmdWrite);
        ASSERT_EQ(writes.size(), 1);
        const Req &w = writes.first();
        EXPECT_EQ(w.cmdParams, quint16(c.slot)); // Switch platform (0) in the high byte
        EXPECT_EQ(w.offset, quint32(1172 + 12 * c.slot));
        EXPECT_EQ(w.totalLen, 12u);
        EXPECT_EQ(w.len, 12);
        EXPECT_EQ(w.payload, bytesOf(c.expected));
        const auto all = corvat->requests();
        ASSERT_FALSE(all.isEmpty());
        EXPECT_EQ(all.last().cmd, kCmdSave);
        EXPECT_EQ(memory(), c.expected);
        EXPECT_EQ(onDevice(c.slot), bytesOf(c.expected));
    }
}

// Changes that come faster than one write per 0.3 s are not lost: the
// controller ends with the latest record, written once the interval has
// passed, and memory holds what was written.
TEST_F(CorvatGyroscopeTabTest, ChangesWithinTheIntervalEndWithTheLatestOnTheController)
{
    auto *t = openTab();
    ASSERT_NE(t, nullptr);
    t->chooseMapping(1);
    wait(100);
    t->setSensitivity(0.5);
    wait(100);
    t->setDeadZone(0.5);
    EXPECT_EQ(requestsOf(kCmdWrite).size(), 1);
    wait(1000);

    const auto writes = requestsOf(kCmdWrite);
    ASSERT_EQ(writes.size(), 2);
    const SixAxisParamsRecord latest = motion(kFlag, 0, 0, 5, 50, 1);
    EXPECT_EQ(writes.last().payload, bytesOf(latest));
    EXPECT_EQ(onDevice(kSlot), bytesOf(latest));
    EXPECT_EQ(memory(), latest);
    EXPECT_EQ(requestsOf(kCmdSave).size(), 2);
    EXPECT_FALSE(t->isWriting());
    EXPECT_FALSE(t->hasPendingWrite());
}

// A motion change made while another tab's write is out (the stick tab's
// switch, its answer late) waits for that write and its save; then the
// motion record and its own save go, and both end well.
TEST_F(CorvatGyroscopeTabTest, AMotionChangeWaitsForAnotherTabsWriteOut)
{
    auto *t = openTab();
    ASSERT_NE(t, nullptr);
    corvat->failRequests(kCmdWrite, 1, EmulatedDevice::RequestFault::Late, 400);
    std::optional<SlotFieldWriter::Result> stick;
    ControllerWriteSession::shared()
        .writer(CorvatProfile::fields())
        .writeFeatureBits(SpecialFeatureBits::invertLeftY, SpecialFeatureBits::invertLeftY,
                          [&stick](const SlotFieldWriter::Result &r) { stick = r; });
    t->chooseMapping(1);
    wait(300);
    EXPECT_EQ(requestsOf(kCmdWrite).size(), 1) << "the motion record waits for the stick tab's write";

    wait(2000);
    ASSERT_TRUE(stick);
    EXPECT_TRUE(stick->has_value()) << stick->error().toStdString();
    const auto writes = requestsOf(kCmdWrite);
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes.first().offset, CorvatProfile::fields().offset(ControllerField::specialFeatures, kSlot));
    EXPECT_EQ(writes.last().payload, bytesOf(motion(kFlag, 0, 0, 0, 0, 1)));
    EXPECT_EQ(onDevice(kSlot), bytesOf(motion(kFlag, 0, 0, 0, 0, 1)));
    EXPECT_EQ(requestsOf(kCmdSave).size(), 2);
    EXPECT_FALSE(t->isWriting());
}

// A motion change waiting for another write out keeps the platform and slot
// it was asked for: the carousel turned meanwhile to a card on another
// platform, the record still goes to the slot asked for, framed so.
TEST_F(CorvatGyroscopeTabTest, AWaitingMotionWriteKeepsThePlatformItWasAskedFor)
{
    auto *t = openTab();
    ASSERT_NE(t, nullptr);
    const GamepadMode asked = GamepadManager::shared().currentPlatform;
    const quint16 params = ControllerMacroLayout::commandParams();
    QObject other;
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().line();
    line->hold(&other, [] {});
    t->chooseMapping(1);
    wait(300);
    EXPECT_TRUE(requestsOf(kCmdWrite).isEmpty()) << "the motion record waits for the write out";
    // Another card on show, on another platform.
    GamepadManager::shared().currentPlatform =
        asked == GamepadMode::switchMode ? GamepadMode::macMode : GamepadMode::switchMode;
    line->letGo(&other);
    wait(2000);
    const auto writes = requestsOf(kCmdWrite);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes.first().cmdParams, params) << "framed for the platform shown when it went";
    EXPECT_EQ(onDevice(kSlot), bytesOf(motion(kFlag, 0, 0, 0, 0, 1)));
    EXPECT_FALSE(t->isWriting());
    GamepadManager::shared().currentPlatform = asked;
}

// A change made while the tab's own write is out (its answer late) goes
// once that write has ended. Another Corvat shown meanwhile (the carousel
// turned, to a card on another platform and slot) receives none of it: the
// change goes to the Corvat it was made on, to the slot and platform it was
// made for, and memory, which holds that slot of that Corvat, takes it.
TEST_F(CorvatGyroscopeTabTest, AChangeWaitingForTheTabsLateWriteStaysWithItsController)
{
    auto *t = openTab();
    ASSERT_NE(t, nullptr);
    const std::shared_ptr<GamepadDevice> first = rig->hub->connectedGamepadDevice;
    CorvatConfigData::shared().currentOwner.take(first, kSlot);
    auto made = DeviceEmulators::make(QStringLiteral("corvat"));
    std::unique_ptr<EmulatedCorvat> beside(qobject_cast<EmulatedCorvat *>(made.release()));
    ASSERT_TRUE(beside);
    rig->backend->plug(beside.get());
    scheduler.runUntilIdle();
    const std::shared_ptr<GamepadDevice> second = rig->hub.makeGamepadDevice(beside->info());
    scheduler.runUntilIdle();
    beside->clearRecorded();
    corvat->clearRequests();
    corvat->failRequests(kCmdWrite, 1, EmulatedDevice::RequestFault::Late, 700);
    t->chooseMapping(1);
    wait(CorvatGyroscopeTab::writeLeadMs + 100);
    ASSERT_EQ(requestsOf(kCmdWrite).size(), 1) << "the first write is out";
    t->setSensitivity(0.5);
    // The second's card shown, on another platform and slot.
    rig->hub->connectedGamepadDevice = second;
    GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
    GamepadManager::shared().currentSlot = ConfigSlotState(0);
    wait(3000);
    rig->hub->connectedGamepadDevice = first;
    GamepadManager::shared().currentPlatform = GamepadMode::switchMode;
    GamepadManager::shared().currentSlot = ConfigSlotState(kSlot);

    const SixAxisParamsRecord latest = motion(kFlag, 0, 0, 5, 0, 1);
    const auto writes = requestsOf(kCmdWrite);
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes.last().cmdParams, quint16(kSlot)) << "framed for the platform or slot shown when it went";
    EXPECT_EQ(writes.last().offset, quint32(1172 + 12 * kSlot));
    EXPECT_EQ(writes.last().payload, bytesOf(latest));
    EXPECT_EQ(onDevice(kSlot), bytesOf(latest));
    EXPECT_EQ(memory(), latest) << "memory left without what its Corvat took";
    EXPECT_EQ(requestsOf(kCmdSave).size(), 2);
    EXPECT_EQ(beside->stateChangingRequests(), 0) << "the controller shown received the change";
    EXPECT_FALSE(t->isWriting());
    tab.reset();
    rig->backend->unplug(beside.get());
    scheduler.runUntilIdle();
}

// The motion writer gone (the write session's end) while its write waits
// in line behind another tab's: the write ends cancelled and the tab says
// so, once; the other tab's write runs on.
TEST_F(CorvatGyroscopeTabTest, AMotionWriteWhoseWriterGoesWhileInLineEndsAndIsTold)
{
    auto *t = openTab();
    ASSERT_NE(t, nullptr);
    QStringList shown;
    QObject::connect(t, &CorvatGyroscopeTab::messageShown, [&shown](const QString &s) { shown << s; });
    corvat->failRequests(kCmdWrite, 1, EmulatedDevice::RequestFault::Late, 400);
    std::optional<SlotFieldWriter::Result> stick;
    ControllerWriteSession::shared()
        .writer(CorvatProfile::fields())
        .writeFeatureBits(SpecialFeatureBits::invertLeftY, SpecialFeatureBits::invertLeftY,
                          [&stick](const SlotFieldWriter::Result &r) { stick = r; });
    t->chooseMapping(1);
    wait(300);
    ASSERT_TRUE(t->isWriting());
    const auto writers = ControllerWriteSession::shared().findChildren<ControllerFieldWriter *>();
    ASSERT_FALSE(writers.isEmpty());
    qDeleteAll(writers);
    EXPECT_EQ(shown, QStringList{L(ChunkedTransfer::cancelledText())});
    EXPECT_FALSE(t->isWriting());

    wait(2000);
    ASSERT_TRUE(stick);
    EXPECT_TRUE(stick->has_value());
    EXPECT_EQ(requestsOf(kCmdWrite).size(), 1) << "the motion record never went";
    EXPECT_EQ(shown.size(), 1);
}

// Editing a stored profile (isNeedSync clear) sends nothing and keeps every
// change in the slot record in memory.
TEST_F(CorvatGyroscopeTabTest, AStoredProfileIsEditedInMemoryOnly)
{
    KSaveKeyData::shared().isNeedSync = false;
    auto *t = openTab();
    ASSERT_NE(t, nullptr);
    t->chooseMapping(2);
    t->chooseTriggerMode(1);
    t->chooseKey(CorvatKeyType::Key_B);
    t->setSensitivity(1);
    wait(1000);
    EXPECT_TRUE(corvat->requests().isEmpty());
    EXPECT_EQ(memory(), motion(kFlag, 0x1000, 2, 10, 0, 2));
}

// A write the controller refuses is shown, is not saved and leaves memory
// as it was.
TEST_F(CorvatGyroscopeTabTest, AFailedWriteIsShownAndChangesNothing)
{
    const SixAxisParamsRecord before = motion(kFlag, 0x2000, 1, 5, 50, 1);
    memory() = before;
    auto *t = openTab();
    ASSERT_NE(t, nullptr);
    QStringList shown;
    QObject::connect(t, &CorvatGyroscopeTab::messageShown, [&shown](const QString &s) { shown << s; });
    corvat->resetAnswerCount();
    corvat->setErrorAnswer(1);
    t->setSensitivity(1);
    wait(5000);
    EXPECT_EQ(shown.size(), 1);
    EXPECT_TRUE(requestsOf(kCmdSave).isEmpty());
    EXPECT_EQ(memory(), before);
    EXPECT_FALSE(t->isWriting());
}

// What a stored record shows: the mapping, the way, the sliders and the
// key picture; a record that is off hides the key and tuning panels, and
// the effect row says "off" only then.
TEST_F(CorvatGyroscopeTabTest, TheRecordInMemoryIsShown)
{
    struct Case {
        const char *what;
        SixAxisParamsRecord record;
        bool panels;
        const char *picture;
        const char *mapping;
    };
    const QList<Case> cases{
        {"off without a key", motion(0, 0, 0, 0, 0, 0), false, "mapping_Null_", "关闭"},
        {"right stick on A", motion(kFlag, 0x2000, 2, 7, 30, 1), true, "mapping_A_", "右摇杆"},
        {"turbo key", motion(kFlag, 0x10000, 1, 3, 3, 2), true, "mapping_Share_", "左摇杆"},
        // Flag set and nothing mapped (as a controller leaves the factory):
        // nothing is chosen yet, the panels stay.
        {"flag set, mapped to nothing", motion(kFlag, 0x2000, 1, 5, 5, 0), true, "mapping_A_", "请选择"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        memory() = c.record;
        auto *t = openTab();
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->record().keysMap, c.record.keysMap);
        EXPECT_EQ(t->activationPanel()->isVisibleTo(t), c.panels);
        EXPECT_EQ(t->tuningPanel()->isVisibleTo(t), c.panels);
        EXPECT_EQ(t->keyPicture()->baseImageName, QString::fromLatin1(c.picture));
        EXPECT_EQ(t->sensitivityRow()->rightLb->text(), QString::number(c.record.sensitivity));
        EXPECT_EQ(t->mappingTitle(), QString::fromUtf8(c.mapping));
        EXPECT_TRUE(corvat->requests().isEmpty());
    }
}

// The key picture opens the Corvat key picker without the empty key; the
// key picked there is written as its bit.
TEST_F(CorvatGyroscopeTabTest, TheKeyPickerChoosesTheActivationKey)
{
    auto *t = openTab();
    ASSERT_NE(t, nullptr);
    t->openKeyPicker();
    CorvatChooseKeyView *picker = t->picker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->items.size(), 17);
    EXPECT_FALSE(picker->items.contains(CorvatKeyType::Key_N));
    ASSERT_TRUE(picker->clickHandle);
    picker->clickHandle(CorvatKeyType::Key_Y);
    wait(1000);
    const auto writes = requestsOf(kCmdWrite);
    ASSERT_EQ(writes.size(), 1);
    EXPECT_EQ(writes.first().payload, bytesOf(motion(0, 0x20, 0, 0, 0, 0)));
    EXPECT_EQ(t->keyPicture()->baseImageName, QStringLiteral("mapping_Y_"));
}

} // namespace

namespace {

// A Pavlin keyboard connected beside the controller, the hub's keyboard:
// a motion write and its save go to the controller, the keyboard is sent
// no key-report switch and nothing that changes it (it was not asked for).
TEST_F(CorvatGyroscopeTabTest, AKeyboardBesideIsSentNothingAroundTheWrite)
{
    HidDeviceInfo info;
    info.vendorId = corvat->info().vendorId;
    info.productId = 0x202E;
    info.reportSize = 64;
    info.systemHandle = QStringLiteral("emulated-keyboard");
    auto keyboard = std::make_unique<EmulatedPavlinKeyboard>(info);
    rig->backend->setMatchingList({{info.vendorId, corvat->info().productId}, {info.vendorId, info.productId}});
    rig->backend->plug(keyboard.get());
    scheduler.runUntilIdle();
    rig->hub->connectedPavlinKBDevice = rig->hub.makePavlinKBDevice(keyboard->info());
    ASSERT_TRUE(rig->hub->connectedPavlinKBDevice);
    scheduler.runUntilIdle();
    // The receiver's arrival made it the carousel's device; the page works
    // on the controller.
    KDeviceManager::shared().connectedDevice = DeviceType::Corvat;
    const auto keyReports = [&keyboard] {
        QList<quint8> values;
        for (const QByteArray &r : keyboard->outputReports())
            if (r.startsWith(QByteArray::fromHex("810408")) && r.size() > 3)
                values << quint8(r.at(3));
        return values;
    };
    keyboard->clearRecorded();

    auto *t = openTab();
    ASSERT_NE(t, nullptr);
    t->chooseMapping(1);
    wait(CorvatGyroscopeTab::writeLeadMs - 50);
    EXPECT_EQ(keyReports(), QList<quint8>{});
    wait(1000);
    EXPECT_EQ(requestsOf(kCmdWrite).size(), 1);
    EXPECT_EQ(requestsOf(kCmdSave).size(), 1);
    t->tabHidden();
    wait(1000);
    EXPECT_EQ(keyReports(), QList<quint8>{});
    EXPECT_EQ(keyboard->stateChangingRequests(), 0);

    tab.reset();
    rig->hub->connectedPavlinKBDevice.reset();
    rig->backend->unplug(keyboard.get());
    scheduler.runUntilIdle();
}

} // namespace

/*
 * Drives one GamepadDevice against an emulated device and checks the bytes that go out, the resend
 * timing and the reported failures. Requests go from the device object into the emulator, which
 * records each output report. Time moves only through scheduler.advance, so the expected
 * millisecond values are exact. A request that is armed stays pending until it is answered,
 * cancelled, replaced, timed out or failed, while a plain write leaves nothing pending. The kind
 * set with setKind and the link state held by the hub both influence how a packet starts.
 */
#include "HubFixture.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/GlobalTool.h"

namespace {

class GamepadDeviceTest : public HubTest
{
protected:
    void SetUp() override
    {
        HubTest::SetUp();
        dev = plugPlain(record(0x7777));
        gd = hub.makeGamepadDevice(dev->info());
        // Failures are collected in the order they are emitted. Comparing the whole list therefore
        // also catches a failure reported twice, not just a missing one.
        QObject::connect(gd.get(), &GamepadDevice::requestFailed,
                         [this](GamepadDevice::Failure f) { failures.append(f); });
    }
    // Times (ms) at which the device received an output report.
    QList<qint64> writeTimes;
    EmulatedDevice *dev = nullptr;
    std::shared_ptr<GamepadDevice> gd;
    QList<GamepadDevice::Failure> failures;
};

TEST_F(GamepadDeviceTest, UnansweredRequestIsResentAtTwoFourSixAndGivenUpAtSeven)
{
    // Only this test installs the hook, so writeTimes stays empty in the others, which count
    // recorded reports instead.
    dev->onOutput = [this](const QByteArray &) { writeTimes.append(scheduler.now()); };
    setKind(DeviceType::Lunden);
    gd->armAndWriteCommand(GamepadCustomCommand::customReadSlotDataCmd);
    // Stops one millisecond short of the limit: the fourth write at 6000 has gone out, yet the
    // request must still be waiting. The single millisecond below then ends it.
    scheduler.advance(6999);
    EXPECT_EQ(writeTimes, (QList<qint64>{0, 2000, 4000, 6000}));
    EXPECT_TRUE(gd->isWaitingForResponse());
    EXPECT_TRUE(failures.isEmpty());
    scheduler.advance(1);
    EXPECT_FALSE(gd->isWaitingForResponse());
    EXPECT_EQ(failures, (QList<GamepadDevice::Failure>{GamepadDevice::Failure::TimedOut}));
    // Every resend repeats the armed bytes.
    const auto outs = dev->outputReports();
    ASSERT_EQ(outs.size(), 4);
    for (const auto &o : outs)
        EXPECT_EQ(o, outs.first());
    // Giving up must also stop the timer, so ten more seconds add no fifth report.
    scheduler.advance(10000);
    EXPECT_EQ(dev->outputReports().size(), 4);
}

TEST_F(GamepadDeviceTest, RawRequestResendRepeatsTheRawBytesNotAnEmptyCommand)
{
    gd->send(QByteArray::fromHex("00210100"), true, true);
    scheduler.advance(2000);
    ASSERT_EQ(dev->outputReports().size(), 2);
    // Six bytes are compared: the two-byte prefix 81 05, then the four raw bytes 00 21 01 00.
    // Index 1 is the resend at 2000 ms, which has to be rebuilt from the stored raw bytes because
    // no command was armed.
    EXPECT_EQ(dev->outputReports().at(1).left(6), QByteArray::fromHex("810500210100"));
}

TEST_F(GamepadDeviceTest, AnswerStopsTheWatchdogAndANewRequestReplacesTheOld)
{
    gd->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
    scheduler.advance(1500); // the first expiry has scheduled a resend
    // Takes the place of an incoming answer. It has to cancel the resend due at 2000 ms as well as
    // the wait itself, otherwise the count below would reach 2.
    gd->autoRetryTick(true);
    scheduler.advance(10000);
    EXPECT_EQ(dev->outputReports().size(), 1);
    EXPECT_TRUE(failures.isEmpty());

    gd->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
    const qint64 cycles = gd->cycleCount();
    // Armed while the save request is still waiting. The newer command takes over as the pending
    // one and opens exactly one new cycle.
    gd->armAndWriteCommand(GamepadCustomCommand::customReadSlotDataCmd);
    EXPECT_EQ(gd->cycleCount(), cycles + 1);
    EXPECT_EQ(gd->pendingCommand(), GamepadCustomCommand::customReadSlotDataCmd);
}

TEST_F(GamepadDeviceTest, WritesAfterRemovalFailAndEndThePendingRequest)
{
    gd->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
    unplug(dev);
    EXPECT_TRUE(gd->isRemoved());
    EXPECT_FALSE(gd->isWaitingForResponse());
    EXPECT_EQ(failures, (QList<GamepadDevice::Failure>{GamepadDevice::Failure::DeviceRemoved}));
    EXPECT_FALSE(gd->sendRaw(QByteArray(1, '\1')));
    gd->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
    scheduler.advance(10000);
    // The one report is the write made before the unplug. Neither the raw write nor the request
    // armed after removal reaches the device, and no resend follows.
    EXPECT_EQ(dev->outputReports().size(), 1);
}

TEST_F(GamepadDeviceTest, FailedWriteIsReportedNotLeftPending)
{
    dev->setWritesFail(true);
    gd->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
    // The clock is not advanced here: a failed write must end the request within the call itself
    // instead of waiting for the timeout.
    EXPECT_FALSE(gd->isWaitingForResponse());
    EXPECT_EQ(failures, (QList<GamepadDevice::Failure>{GamepadDevice::Failure::WriteFailed}));
}

TEST_F(GamepadDeviceTest, CommandBytes)
{
    // The expected key bytes come from the configuration at run time, so the two switch cases
    // follow it if it changes. The key starts at offset 14 of the report, after the prefix and
    // twelve header bytes.
    const QByteArray key = GlobalTool::littleEndianBytes(AppConfig::reportSwitchKey());
    struct Case {
        GamepadCustomCommand cmd;
        QByteArray data;
        quint16 param;
        QByteArray expectedStart;
    };
    // Numbers go out low byte first: the parameter 0xAA01 appears as 01 AA right after the command
    // 07 00. With a parameter of 0, the data byte 01 shows up in that same place as 01 00.
    const QList<Case> cases = {
        {GamepadCustomCommand::customPowerOffCmd, {}, 0, hexBytes("81 04")},
        {GamepadCustomCommand::customHidReportDataSwitchCmd, hexBytes("01"), 0,
         hexBytes("81 04 07 00 01 00 00 00 00 00 00 00 00 00") + key},
        {GamepadCustomCommand::customHidReportDataSwitchCmd, hexBytes("00"), 0xAA01,
         hexBytes("81 04 07 00 01 AA 00 00 00 00 00 00 00 00") + key},
        {GamepadCustomCommand::customGetVersionCmd, {}, 0, hexBytes("81 04 00 01 00 00 0C 00 00 00 0C 00 00 00")},
        {GamepadCustomCommand::customReadKeysAndJoyCmd, {}, 0, hexBytes("81 04 03 00 01 00")},
        {GamepadCustomCommand::customGETWORKMODE, {}, 0, hexBytes("81 04 05 01 00")},
        {GamepadCustomCommand::CUSTOM_USB_IDENTIFY_SUC, {}, 0, hexBytes("81 00 51 01 00")},
        {GamepadCustomCommand::customVostReadGamepadConfig, {}, 0, hexBytes("81 04 21 01 00 00 06 00 00 00 06 00")},
    };
    for (const Case &c : cases) {
        dev->clearRecorded();
        gd->writeCommand(c.cmd, c.data, c.param, 0, HIDGamepadWriteControlType::Type_None);
        ASSERT_EQ(dev->outputReports().size(), 1);
        const QByteArray out = dev->outputReports().first();
        EXPECT_EQ(out.size(), 64);
        EXPECT_EQ(out.left(c.expectedStart.size()), c.expectedStart) << int(c.cmd);
        // Everything past the listed start must be zero. For power-off only 81 04 is listed, so
        // the remaining 62 bytes are checked as zeros.
        EXPECT_EQ(out.mid(c.expectedStart.size()), QByteArray(64 - c.expectedStart.size(), '\0')) << int(c.cmd);
    }
}

TEST_F(GamepadDeviceTest, CustomPacketPrefixByKind)
{
    struct Case {
        DeviceType kind;
        quint16 cmd;
        bool adapter;
        QByteArray prefix;
    };
    // The prefix depends on kind, command and link together. A Corvat with command 3 gets 81 06
    // when its link is up and 81 05 when it is not, but command 0x0B gets 81 04 even with the link
    // up. The adapter and receiver kinds listed here omit the leading 81.
    const QList<Case> cases = {
        {DeviceType::Lunden, 3, false, hexBytes("81 05")},
        {DeviceType::S_WendleBleAdapter, 3, false, hexBytes("05")},
        {DeviceType::LundenReceiver, 3, false, hexBytes("05")},
        {DeviceType::S_GassinReceiver, 3, false, hexBytes("05")},
        {DeviceType::Corvat, 3, true, hexBytes("81 06")},
        {DeviceType::Corvat, 3, false, hexBytes("81 05")},
        {DeviceType::Corvat, 0x0B, true, hexBytes("81 04")},
        {DeviceType::S_Fenlow, 0x100, false, hexBytes("04")},
        {DeviceType::S_Brindle, 0x50, false, hexBytes("81 00")},
    };
    for (const Case &c : cases) {
        setKind(c.kind);
        // Set for every row, false included, because the same device id is reused and an earlier
        // row's link would otherwise carry over.
        hub.setAdapterLinkUp(gd->deviceId(), c.adapter);
        GamepadHeader hh{};
        hh.cmd = c.cmd;
        const QByteArray report = gd->buildCustomPacket(hh, {});
        EXPECT_EQ(report.left(c.prefix.size()), c.prefix) << rawValue(c.kind);
        // The 16 header bytes follow directly after the prefix, so they start at offset 1 or 2
        // depending on the kind.
        EXPECT_EQ(report.mid(c.prefix.size(), 16), hh.toBytes()) << rawValue(c.kind);
    }
}

// The set-platform and the macro erase name the platform (and slot) of
// the controller they were asked for, in the header the caller gives; the
// device object never fills one in from the platform and slot shown
// (another controller's once another card shows): without it nothing is
// sent and the request fails at once.
TEST_F(GamepadDeviceTest, SetPlatformAndEraseGoOnlyWithTheirOwnHeader)
{
    // Another controller's platform and slot are shown.
    GamepadManager &gm = GamepadManager::shared();
    // The manager is shared, so the old values are kept and written back at the end. The values
    // shown differ from those in the headers, so a header filled in from them would not match.
    const auto shownPlatform = std::exchange(gm.currentPlatform, GamepadMode::switchMode);
    const auto shownSlot = std::exchange(gm.currentSlot, ConfigSlotState::configSlot3);
    const QByteArray platform = GamepadHeader::commandBytes(0x0014, quint16(rawValue(GamepadMode::xinputMode)));
    const QByteArray erase = GamepadHeader::commandBytes(0x0104, 0x0101, 0x1000, 0x1000, 0x2000);
    struct Case {
        const char *what;
        GamepadCustomCommand cmd;
        QByteArray data;
        // What goes out after 81 04 (nothing sent when empty).
        QByteArray sent;
    };
    // The short header 14 00 is just the command number 0x0014, low byte first, with no platform
    // after it. It must be refused like an empty one.
    const QList<Case> cases = {
        {"the set-platform with its header", GamepadCustomCommand::customSetConfigPlatformCmd, platform, platform},
        {"the set-platform without one", GamepadCustomCommand::customSetConfigPlatformCmd, {}, {}},
        {"the set-platform with a short one", GamepadCustomCommand::customSetConfigPlatformCmd, hexBytes("14 00"), {}},
        {"the erase with its header", GamepadCustomCommand::customEraseRecordMacroData, erase, erase},
        {"the erase without one", GamepadCustomCommand::customEraseRecordMacroData, {}, {}},
    };
    for (const bool armed : {true, false}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.what) + (armed ? ", armed" : ", written"));
            dev->clearRecorded();
            failures.clear();
            if (armed) {
                gd->armAndWriteCommand(c.cmd, c.data, 0, 0x2000);
            } else {
                // A plain write tells its refusal through the return value, whereas the armed
                // route tells it through requestFailed.
                EXPECT_EQ(gd->writeCommand(c.cmd, c.data, 0, 0x2000, HIDGamepadWriteControlType::Type_None),
                          !c.sent.isEmpty());
            }
            if (c.sent.isEmpty()) {
                EXPECT_TRUE(dev->outputReports().isEmpty());
                EXPECT_FALSE(gd->isWaitingForResponse());
                if (armed)
                    EXPECT_EQ(failures, (QList<GamepadDevice::Failure>{GamepadDevice::Failure::WriteFailed}));
                continue;
            }
            ASSERT_EQ(dev->outputReports().size(), 1);
            EXPECT_EQ(dev->outputReports().first().left(2 + c.sent.size()), hexBytes("81 04") + c.sent);
            EXPECT_EQ(gd->isWaitingForResponse(), armed);
            EXPECT_TRUE(failures.isEmpty());
            // An armed request is still waiting at this point. Ending it lets the next case start
            // with nothing pending.
            gd->cancelPendingRequest();
        }
    }
    gm.currentPlatform = shownPlatform;
    gm.currentSlot = shownSlot;
}

TEST_F(GamepadDeviceTest, BootRequestResendKeepsItsBootPrefix)
{
    setKind(DeviceType::S_WendleBleAdapter);
    GamepadHeader h{};
    h.cmd = 8;
    gd->sendBootRequest(h, {});
    scheduler.advance(2000);
    ASSERT_EQ(dev->outputReports().size(), 2);
    // Ordinary custom packets for this kind start with 05 alone, while a boot request starts with
    // 81 05. The resend must therefore remember which way the request was first sent.
    EXPECT_EQ(dev->outputReports().at(1).left(2), hexBytes("81 05"));
}

TEST_F(GamepadDeviceTest, ThrottledWriterKeepsThreeMilliseconds)
{
    EXPECT_TRUE(gd->sendThrottledModeReport(GamepadCustomCommand::customReadKeysAndJoyCmd));
    scheduler.advance(1);
    EXPECT_FALSE(gd->sendThrottledModeReport(GamepadCustomCommand::customReadKeysAndJoyCmd));
    scheduler.advance(4);
    // The calls fall at 0, 1 and 5 ms. The one at 1 ms is refused and dropped, not queued, which
    // is why only two reports are recorded.
    EXPECT_TRUE(gd->sendThrottledModeReport(GamepadCustomCommand::customReadKeysAndJoyCmd));
    EXPECT_EQ(dev->outputReports().size(), 2);
    EXPECT_FALSE(gd->isWaitingForResponse());
}

TEST_F(GamepadDeviceTest, ShortAndRawWriters)
{
    // Raw writes are fitted to 64 bytes: empty data becomes all zeros and the 80 bytes below are
    // cut. A short report is padded to 49 bytes instead.
    EXPECT_TRUE(gd->sendRaw({}));
    EXPECT_EQ(dev->outputReports().last(), QByteArray(64, '\0'));
    EXPECT_TRUE(gd->sendShortReport(hexBytes("01 0C"), false, false));
    EXPECT_EQ(dev->outputReports().last().size(), 49);
    EXPECT_TRUE(gd->sendRaw(QByteArray(80, '\x11')));
    EXPECT_EQ(dev->outputReports().last(), QByteArray(64, '\x11'));
}

} // namespace

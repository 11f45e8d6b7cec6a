#include "device/GamepadManager.h"
#include "device/KeyboardHeld.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/PavlinCmd.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

namespace {

QList<DeviceType> kinds(const QList<AllDeviceModel> &entries)
{
    QList<DeviceType> out;
    for (const AllDeviceModel &e : entries)
        out.append(e.device);
    return out;
}

AllDeviceModel entry(DeviceType type, int pid = 0)
{
    AllDeviceModel e;
    e.device = type;
    e.pid = pid;
    return e;
}

} // namespace

TEST(KDeviceManager, FreshRecord)
{
    KDeviceManager &m = KDeviceManager::shared();
    EXPECT_EQ(m.connectedDevice, DeviceType::None);
    EXPECT_EQ(rawValue(m.connectedDevice), 10000);
    EXPECT_TRUE(m.devices.isEmpty());
    EXPECT_TRUE(m.macroKeys.isEmpty());
    const AllDeviceModel empty;
    EXPECT_EQ(empty.platform, GamepadMode::none);
    EXPECT_EQ(empty.connectionType, ConnectionType::usb);
    EXPECT_FALSE(empty.holds(nullptr));
}

TEST(KDeviceManager, CarouselOrder)
{
    struct Case {
        const char *name;
        QList<AllDeviceModel> entries;
        QList<DeviceType> kinds;
        QList<int> pids;
    };
    using T = DeviceType;
    const std::vector<Case> cases = {
        {"ranked kinds", {entry(T::Lunden), entry(T::Corvat), entry(T::S_Fenlow), entry(T::Mouse)},
         {T::Corvat, T::Mouse, T::Lunden, T::S_Fenlow}, {}},
        {"unlisted kinds keep their order", {entry(T::S_Sowden, 1), entry(T::Corvat), entry(T::S_Tobren2, 2)},
         {T::Corvat, T::S_Sowden, T::S_Tobren2}, {0, 1, 2}},
        {"same kind keeps its order", {entry(T::Mouse, 1), entry(T::Corvat), entry(T::Mouse, 2)},
         {T::Corvat, T::Mouse, T::Mouse}, {0, 1, 2}},
        {"full rank table",
         {entry(T::S_NorrowKeyBoardReceiver), entry(T::S_NorrowKeyBoard), entry(T::S_TamskKBAdapter),
          entry(T::S_TamskMouse), entry(T::S_TamskKB), entry(T::LundenReceiver), entry(T::Lunden),
          entry(T::S_GassinReceiver), entry(T::S_Gassin), entry(T::PavlinKeyBoardReceiver),
          entry(T::MouseAdapter), entry(T::Mouse), entry(T::PavlinKeyBoard), entry(T::CorvatReceiver),
          entry(T::Corvat), entry(T::None)},
         {T::Corvat, T::CorvatReceiver, T::PavlinKeyBoard, T::Mouse, T::MouseAdapter,
          T::PavlinKeyBoardReceiver, T::S_Gassin, T::S_GassinReceiver, T::Lunden, T::LundenReceiver,
          T::S_TamskKB, T::S_TamskMouse, T::S_TamskKBAdapter, T::S_NorrowKeyBoard,
          T::S_NorrowKeyBoardReceiver, T::None},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QList<AllDeviceModel> sorted = c.entries;
        KDeviceManager::sortByCarouselRank(sorted);
        EXPECT_EQ(kinds(sorted), c.kinds);
        if (!c.pids.isEmpty()) {
            QList<int> pids;
            for (const AllDeviceModel &e : sorted)
                pids.append(e.pid);
            EXPECT_EQ(pids, c.pids);
        }
    }
    EXPECT_EQ(carouselRank(DeviceType::S_Fenlow), 18);
}

TEST(KDeviceManager, SettersTellObservers)
{
    KDeviceManager &m = KDeviceManager::shared();
    QSignalSpy kind(&m, &KDeviceManager::connectedDeviceChanged);
    QSignalSpy list(&m, &KDeviceManager::devicesChanged);

    m.setConnectedDevice(DeviceType::Corvat);
    m.setConnectedDevice(DeviceType::Corvat);
    EXPECT_EQ(kind.count(), 1);

    QObject controller;
    AllDeviceModel lunden = entry(DeviceType::Lunden);
    lunden.connectedLundenDevice = &controller;
    m.appendDevice(lunden);
    m.appendDevice(entry(DeviceType::Corvat));
    m.sortDevices();
    EXPECT_EQ(kinds(m.devices), (QList<DeviceType>{DeviceType::Corvat, DeviceType::Lunden}));
    EXPECT_EQ(m.removeDevices([&](const AllDeviceModel &e) { return e.holds(&controller); }), 1);
    EXPECT_EQ(m.removeDevices([&](const AllDeviceModel &e) { return e.holds(&controller); }), 0);
    EXPECT_EQ(list.count(), 4);

    m.setDevices({});
    m.setConnectedDevice(DeviceType::None);
}

TEST(KDeviceManager, EntryForgetsADestroyedDeviceObject)
{
    AllDeviceModel e = entry(DeviceType::Mouse);
    {
        QObject mouse;
        e.connectedMouseDevice = &mouse;
        EXPECT_TRUE(e.holds(&mouse));
    }
    EXPECT_TRUE(e.connectedMouseDevice.isNull());
}

TEST(SharedState, FreshKData)
{
    const KData fresh;
    EXPECT_EQ(fresh.timeGap, QStringLiteral("0"));
    EXPECT_EQ(fresh.countForloop, QStringLiteral("1"));
    EXPECT_EQ(fresh.voice, QStringLiteral("1"));
    EXPECT_EQ(fresh.currentCmdType, Cmd::CMD_Input_ReportID);
    EXPECT_EQ(fresh.currentPavlinCmdType, knownPavlinCmds[1]);
    EXPECT_EQ(fresh.currentGamepadCmdType, allGamepadCustomCommands()[1]);
    EXPECT_EQ(int(fresh.doCountType), 0);
    EXPECT_FALSE(fresh.writeNorrowRetryItem.has_value());
    EXPECT_TRUE(fresh.configValue(QStringLiteral("any")).isEmpty());
    EXPECT_EQ(&KData::shared(), &KData::shared());
}

TEST(SharedState, FreshKSaveKeyData)
{
    const KSaveKeyData fresh;
    EXPECT_TRUE(fresh.isNeedSync);
    EXPECT_TRUE(fresh.isNeedRemove);
    EXPECT_TRUE(fresh.isStopDealKey);
    EXPECT_FALSE(fresh.isUpdateStatus);
    EXPECT_EQ(fresh.isUpdateDevice, DeviceType::None);
    // (A keyboard's profile as read is the keyboard's own: KeyboardHeld.)
    EXPECT_EQ(KeyboardHeld::recordOf(nullptr).keyboardMappings.size(), 120);
    EXPECT_EQ(fresh.currentPavlinKbConfig.ledsSleep, 300u);
    EXPECT_EQ(int(std::get<2>(fresh.keyOriginalValue)), 116);
    EXPECT_EQ(std::get<0>(fresh.keyOriginalValue), QString());
    EXPECT_FALSE(fresh.keyboardConfig.has_value());
}

TEST(SharedState, GamepadManagerStartsWithNoPlatform)
{
    const GamepadManager fresh;
    EXPECT_EQ(fresh.currentPlatform, GamepadMode::none);
    EXPECT_EQ(fresh.currentSlot, ConfigSlotState::configSlot1);
    EXPECT_EQ(fresh.gamepadWriteType, HIDGamepadWriteControlType::Type_None);
}

TEST(SharedState, KeyboardMappingIsTwelveBytes)
{
    const KeyboardMapping m{0x11, 0x2233, 4};
    EXPECT_EQ(m.toBytes(), hexBytes("11 00 00 00 33 22 00 00 04 00 00 00"));
    EXPECT_EQ(KeyboardMapping::fromBytes(m.toBytes()), m);
    EXPECT_FALSE(KeyboardMapping::fromBytes(hexBytes("11 00 00 00 33 22 00 00 04 00 00")).has_value());
    EXPECT_EQ(pavlinCmdFromRaw(0xA4), PavlinCmd::KEYBOARD_WRITE_PROFILENAME_DATA_CMD);
    EXPECT_FALSE(pavlinCmdFromRaw(0xAC).has_value());
}

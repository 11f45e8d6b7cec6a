#include "support/TestSupport.h"

#include "device/GamepadDevice.h"
#include "device/GamepadEnums.h"
#include "device/GamepadManager.h"
#include "device/HIDDeviceCatalog.h"
#include "support/TestHub.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "emulator/EmulatedHomeController.h"
#include "gamepad/views/GamePadMacroRecordView.h"

#include <memory>

namespace {

// The recorder over the real hub with an emulated controller plugged.
class RecorderDevice : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        KDeviceManager::shared().setDevices({});
        KSaveKeyData::shared().isUpdateStatus = false;
        GamepadManager::shared().isRecordMacro = false;
        GamepadManager::shared().controlNeedStop = true;
        GamepadManager::shared().setOpenGassinKey(false);
        DeviceEmulators::addBuiltIn();
        hub.setShared();
        backend.setMatchingList(HIDDeviceCatalog::matchingList());
        backend.start();
    }
    void TearDown() override
    {
        rec.reset();
        if (device && device->isPlugged())
            backend.unplug(device.get());
        scheduler.runDue();
        TestHub::clearShared();
        KDeviceManager::shared().setDevices({});
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        VirtualTimeTest::TearDown();
    }
    void plug(const QString &emulator, DeviceType kind)
    {
        device.reset(qobject_cast<EmulatedHomeController *>(DeviceEmulators::make(emulator).release()));
        ASSERT_NE(device, nullptr);
        backend.plug(device.get());
        scheduler.advance(1000);
        // The home page points the hub at the shown entry's controller.
        ASSERT_FALSE(KDeviceManager::shared().devices.isEmpty());
        hub->connectedGamepadDevice =
            hub->entryObjectAs<GamepadDevice>(KDeviceManager::shared().devices.constFirst().connectedLundenDevice.data());
        ASSERT_NE(hub->connectedGamepadDevice, nullptr);
        KDeviceManager::shared().setConnectedDevice(kind);
        rec = std::make_unique<GamePadMacroRecordView>();
        rec->resize(1000, 700);
    }
    // The host page's key poll, as the function pages run it.
    void poll()
    {
        scheduler.advance(150);
        hub->connectedGamepadDevice->sendThrottledModeReport(GamepadCustomCommand::customReadKeysAndJoyCmd);
        scheduler.advance(10);
    }

    EmulatedHidBackend backend{&scheduler};
    TestHub hub{&backend, &scheduler};
    std::unique_ptr<EmulatedHomeController> device;
    std::unique_ptr<GamePadMacroRecordView> rec;
};

} // namespace

TEST_F(RecorderDevice, ShownRecorderTurnsTheControllersButtonPressesIntoSteps)
{
    plug(QStringLiteral("sgassin"), DeviceType::S_Gassin);
    rec->loadMacro(ControllerMacroDataModel());
    EXPECT_TRUE(GamepadManager::shared().isRecordMacro);
    rec->show();
    poll(); // nothing pressed yet
    rec->toggleRecording();
    // The Gassin's key reporting is on while recording ("宏录制").
    EXPECT_TRUE(GamepadManager::shared().openGassinKey());

    device->setButtons(quint32(rawValue(KeyMap::K_A)));
    poll();
    device->setButtons(0);
    poll();
    scheduler.advance(100);
    ASSERT_GE(rec->items.size(), 2);
    EXPECT_EQ(rec->items.first().keyState, PavlinKeyStatusEnum::KeyDown);
    EXPECT_EQ(rec->items.last().keyState, PavlinKeyStatusEnum::KeyUp);
    EXPECT_EQ(rec->items.first().name, rec->items.last().name);
    EXPECT_FALSE(rec->items.first().name.isEmpty());

    rec->toggleRecording();
    EXPECT_FALSE(GamepadManager::shared().openGassinKey());
    // Presses while not recording add nothing.
    const auto before = rec->items.size();
    device->setButtons(quint32(rawValue(KeyMap::K_A)));
    poll();
    EXPECT_EQ(rec->items.size(), before);
    rec->backAction();
    EXPECT_FALSE(GamepadManager::shared().isRecordMacro);
}

TEST_F(RecorderDevice, LundenAndCorvatRecordThroughTheFunctionPagesKeyPoll)
{
    plug(QStringLiteral("lunden"), DeviceType::Lunden);
    rec->loadMacro(ControllerMacroDataModel());
    rec->show();
    EXPECT_TRUE(GamepadManager::shared().controlNeedStop);
    rec->toggleRecording();
    EXPECT_FALSE(GamepadManager::shared().controlNeedStop);
    EXPECT_FALSE(GamepadManager::shared().openGassinKey()) << "only the poll flag changes";
    rec->toggleRecording();
    EXPECT_TRUE(GamepadManager::shared().controlNeedStop);
}

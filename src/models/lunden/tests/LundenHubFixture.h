#pragma once

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "models/lunden/emulator/EmulatedLunden.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "gamepad/KSaveGamepadData.h"

#include <memory>

// The real hub on virtual time with one emulated Lunden, plugged and made
// the connected controller. The controller starts with a blank block and no
// traffic recorded; the app sits on the Switch platform, slot 1, with a
// default record and isNeedSync set. TearDown puts the shared state back.
class LundenHubTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        rig = std::make_unique<EmulatedControllerHub<EmulatedLunden>>(scheduler, QStringLiteral("lunden"),
                                                                       DeviceType::Lunden);
        backend = rig->backend.get();
        hub = rig->hub.get();
        lunden = rig->device.get();
        ASSERT_TRUE(lunden);
        lunden->setBlock(QByteArray(EmulatedLunden::blockSize, '\0'));
        setPlatformAndSlot(GamepadMode::switchMode, 0);
        KSaveKeyData::shared().isNeedSync = true;
        GamepadManager::shared().controlNeedStop = false;
        lunden->clearRecorded();
        lunden->clearRequests();
    }

    void TearDown() override
    {
        rig.reset();
        backend = nullptr;
        hub = nullptr;
        lunden = nullptr;
        GamepadManager &gm = GamepadManager::shared();
        gm.currentPlatform = GamepadMode::none;
        gm.lundenRealPlatform = GamepadMode::none;
        gm.currentSlot = ConfigSlotState::configSlot1;
        gm.controlNeedStop = false;
        // A macro editor left open keeps the key reports for its recording.
        gm.isRecordMacro = false;
        KSaveKeyData::shared().isNeedSync = true;
        KSaveGamepadData::shared().currentGamepadConfig = GamepadSlotConfig::defaultConfig(GamepadMode::none);
        VirtualTimeTest::TearDown();
    }

    // The app's platform and slot, with a default record for that platform.
    static void setPlatformAndSlot(GamepadMode platform, int slot)
    {
        GamepadManager::shared().currentPlatform = platform;
        GamepadManager::shared().currentSlot = ConfigSlotState(slot);
        KSaveGamepadData::shared().currentGamepadConfig = GamepadSlotConfig::defaultConfig(platform);
    }

    std::unique_ptr<EmulatedControllerHub<EmulatedLunden>> rig;
    EmulatedHidBackend *backend = nullptr;
    DeviceHub *hub = nullptr;
    EmulatedLunden *lunden = nullptr;
};

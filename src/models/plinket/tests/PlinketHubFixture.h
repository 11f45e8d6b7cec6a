#pragma once

#include "support/EmulatedControllerHub.h"
#include "support/TestSupport.h"

#include "models/plinket/PlinketDataManager.h"
#include "models/plinket/emulator/EmulatedPlinket.h"

#include "device/GamepadManager.h"
#include "device/DeviceHub.h"

#include <memory>

// The real hub on virtual time with one emulated Plinket, plugged and made
// the connected controller, its data manager attached. The app sits on the
// X-input platform, slot 0; the controller's traffic so far is forgotten.
class PlinketHubTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        rig = std::make_unique<EmulatedControllerHub<EmulatedPlinket>>(
            scheduler, emulator, emulator == QLatin1String("plinket") ? DeviceType::S_Plinket : DeviceType::S_PlinketReceiver);
        backend = rig->backend.get();
        hub = rig->hub.get();
        plinket = rig->device.get();
        ASSERT_TRUE(plinket);
        manager = PlinketDataManager::of(hub);
        GamepadManager::shared().currentPlatform = GamepadMode::xinputMode;
        GamepadManager::shared().currentSlot = ConfigSlotState(0);
        plinket->clearRecorded();
        plinket->clearRequests();
    }
    void TearDown() override
    {
        rig.reset();
        GamepadManager::shared().currentPlatform = GamepadMode::none;
        GamepadManager::shared().currentSlot = ConfigSlotState::configSlot1;
        VirtualTimeTest::TearDown();
    }
    // Drives virtual time until nothing is due (answers, resends, time-outs).
    void settle() { scheduler.runUntilIdle(); }
    // The requests of command `cmd` the controller saw, in order.
    QList<EmulatedConfigController::Request> ofCommand(quint16 cmd) const
    {
        QList<EmulatedConfigController::Request> out;
        for (const auto &r : plinket->requests())
            if (r.cmd == cmd)
                out.append(r);
        return out;
    }

    // The emulator SetUp() plugs.
    QString emulator = QStringLiteral("plinket");
    std::unique_ptr<EmulatedControllerHub<EmulatedPlinket>> rig;
    EmulatedHidBackend *backend = nullptr;
    DeviceHub *hub = nullptr;
    EmulatedPlinket *plinket = nullptr;
    PlinketDataManager *manager = nullptr;
};

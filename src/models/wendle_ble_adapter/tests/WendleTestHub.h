#pragma once

// Plugs an emulated Wendle adapter into the emulated backend and addresses
// it as the hub's connected adapter.

#include "models/wendle_ble_adapter/emulator/EmulatedWendle.h"

#include "device/GamepadDevice.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "platform/Scheduler.h"
#include "support/TestHub.h"

#include <memory>

inline std::unique_ptr<EmulatedWendle> plugWendle(EmulatedHidBackend &backend, TestHub &hub,
                                                  VirtualScheduler &scheduler)
{
    auto adapter = std::make_unique<EmulatedWendle>(
        DeviceEmulators::makerDevice(0x9028, QStringLiteral("Kestrune Wendle Adapter")));
    auto list = backend.matchingList();
    list.append({adapter->info().vendorId, adapter->info().productId});
    backend.setMatchingList(list);
    backend.plug(adapter.get());
    scheduler.runUntilIdle(10000);
    KDeviceManager::shared().setConnectedDevice(DeviceType::S_WendleBleAdapter);
    hub->connectedGamepadDevice = hub.makeGamepadDevice(adapter->info());
    adapter->clearRecorded();
    return adapter;
}

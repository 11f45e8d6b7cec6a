#pragma once

#include "device/GamepadDevice.h"
#include "device/KDeviceManager.h"
#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHidBackend.h"
#include "platform/Scheduler.h"
#include "support/TestHub.h"

#include <memory>

// The real hub on virtual time with one emulated controller made by the
// emulator registered as `emulator`, plugged, matched and made the hub's
// connected controller of kind `kind`; the hub is the shared one while this
// lives. `device` is null when the emulator is not a `Device`.
template <typename Device>
struct EmulatedControllerHub {
    EmulatedControllerHub(VirtualScheduler &scheduler, const QString &emulator, DeviceType kind)
        : backend(std::make_unique<EmulatedHidBackend>(&scheduler))
        , hub(backend.get(), &scheduler)
    {
        hub.setShared();
        auto made = DeviceEmulators::make(emulator);
        device.reset(qobject_cast<Device *>(made.get()));
        if (!device)
            return;
        made.release();
        backend->setMatchingList({{device->info().vendorId, device->info().productId}});
        backend->plug(device.get());
        backend->start();
        scheduler.runDue();
        KDeviceManager::shared().connectedDevice = kind;
        hub->connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        scheduler.runUntilIdle();
    }

    ~EmulatedControllerHub()
    {
        hub->connectedGamepadDevice.reset();
        TestHub::clearShared();
        KDeviceManager::shared().connectedDevice = DeviceType::None;
        device.reset();
        hub.reset();
        backend.reset();
    }

    std::unique_ptr<EmulatedHidBackend> backend;
    TestHub hub;
    std::unique_ptr<Device> device;
};

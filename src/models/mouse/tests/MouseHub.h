#pragma once

// The real hub on virtual time with an emulated Pavlin Mirel mouse (wired or
// behind its receiver) and a mouse manager of the test's own.

#include "models/mouse/MouseManager.h"
#include "models/mouse/emulator/EmulatedMouse.h"

#include "support/TestHub.h"
#include "device/KDeviceManager.h"
#include "device/MouseDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "support/TestSupport.h"

#include <memory>

class MouseHubTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        KDeviceManager::shared().setDevices({});
        backend = std::make_unique<EmulatedHidBackend>(&scheduler);
        hub = TestHub(backend.get(), &scheduler);
        hub.setShared();
        manager = std::make_unique<MouseManager>();
        manager->attach(hub.get());
    }

    void TearDown() override
    {
        manager.reset();
        if (device && device->isPlugged())
            backend->unplug(device.get());
        hub->connectedMouseDevice.reset();
        TestHub::clearShared();
        hub.reset();
        device.reset();
        backend.reset();
        KDeviceManager::shared().setDevices({});
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        VirtualTimeTest::TearDown();
    }

    // Plugs the mouse (or its receiver) and points the hub's mouse slot at it.
    void plug(bool receiver)
    {
        device = std::make_unique<EmulatedMouse>(receiver);
        backend->setMatchingList({{device->info().vendorId, device->info().productId}});
        backend->plug(device.get());
        backend->start();
        scheduler.runUntilIdle();
        const DeviceType kind = receiver ? DeviceType::MouseAdapter : DeviceType::Mouse;
        for (const AllDeviceModel &e : KDeviceManager::shared().devices)
            if (e.device == kind)
                hub->connectedMouseDevice = hub->entryObjectAs<MouseDevice>(e.connectedMouseDevice.data());
        KDeviceManager::shared().setConnectedDevice(kind);
        device->clearRecorded();
    }

    // The packets the mouse received, cut to `n` bytes each.
    QList<QByteArray> sent(int n) const
    {
        QList<QByteArray> out;
        for (const QByteArray &r : device->outputReports())
            out << r.left(n);
        return out;
    }

    std::unique_ptr<EmulatedHidBackend> backend;
    TestHub hub;
    std::unique_ptr<MouseManager> manager;
    std::unique_ptr<EmulatedMouse> device;
};

// The value a completion delivered, once.
template <typename T>
struct Heard {
    int calls = 0;
    std::optional<MouseManager::Result<T>> result;
    MouseManager::Done<T> done()
    {
        return [this](const MouseManager::Result<T> &r) {
            ++calls;
            result = r;
        };
    }
    bool ok() const { return result && result->has_value(); }
    T value() const { return result->value(); }
    QString error() const { return result && !result->has_value() ? result->error() : QString(); }
};

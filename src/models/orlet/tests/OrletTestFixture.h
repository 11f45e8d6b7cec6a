#pragma once

// A hub over the emulated backend with one Orlet device plugged, on virtual
// time.

#include "support/TestSupport.h"

#include "device/GamepadDevice.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "emulator/EmulatedDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "support/TestHub.h"
#include "update/FirmwareSegments.h"

#include <QRandomGenerator>
#include <memory>

inline QByteArray orletPattern(qsizetype n, quint32 seed)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, '\0');
    for (qsizetype i = 0; i < n; ++i)
        out[i] = char(gen.bounded(256));
    return out;
}

inline QByteArray orletSegment(const QByteArray &data, quint32 pid, quint32 address, quint32 version = 0x0106)
{
    FIRMWARE_HEADER_T h;
    h.version = version;
    h.desAddress = address;
    h.desLen = quint32(data.size());
    h.pid = pid;
    return h.toBytes() + data;
}

class OrletHubTest : public VirtualTimeTest
{
public:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        backend = std::make_unique<EmulatedHidBackend>(&scheduler);
        hub = TestHub(backend.get(), &scheduler);
        backend->start();
        KSaveKeyData::shared().isUpdateStatus = false;
    }
    void TearDown() override
    {
        hub->connectedGamepadDevice.reset();
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        KDeviceManager::shared().setDevices({});
        KSaveKeyData::shared().isUpdateStatus = false;
        hub.reset();
        backend.reset();
        VirtualTimeTest::TearDown();
    }

    // Plugs `device` and addresses it as `kind`.
    void plug(EmulatedDevice *device, DeviceType kind)
    {
        auto list = backend->matchingList();
        list.append({device->info().vendorId, device->info().productId});
        backend->setMatchingList(list);
        backend->plug(device);
        scheduler.runDue();
        KDeviceManager::shared().setConnectedDevice(kind);
        hub->connectedGamepadDevice = hub.makeGamepadDevice(device->info());
        scheduler.runUntilIdle(10000);
        device->clearRecorded();
    }

    std::unique_ptr<EmulatedHidBackend> backend;
    TestHub hub;
};

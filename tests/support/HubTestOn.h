#pragma once

#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "emulator/EmulatedDevice.h"
#include "emulator/EmulatedHidBackend.h"
#include "platform/AppConfig.h"
#include "support/TestHub.h"
#include "support/TestSupport.h"

#include <memory>
#include <vector>

// A hub on an emulated backend and virtual time, with the program-wide
// device state reset and the hub's notifications counted. `hub` is the
// view the test asks for: DeviceHub for tests of what runs over the hub
// (support/HubTest.h), HIDManager for tests of the hub itself
// (hub/HubFixture.h). Both are the real hub, made once in the test support
// library (support/TestHub.h).
template <typename Hub>
class HubTestOn : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        KDeviceManager::shared().setDevices({});
        KDeviceManager::shared().setConnectedDevice(DeviceType::None);
        KSaveKeyData::shared().isUpdateStatus = false;
        KSaveKeyData::shared().isStopDealKey = true;
        GamepadManager::shared().gamepadWriteType = HIDGamepadWriteControlType::Type_None;
        PavlinKeyboardResponseWait::cancel();
        QObject::connect(&hub, &DeviceHub::USBConnect, [this] { ++connects; });
        QObject::connect(&hub, &DeviceHub::USBDisConnect, [this] { ++disconnects; });
        QObject::connect(&hub, &DeviceHub::usbDisconnected, [this] { ++usbDisconnecteds; });
        backend.start();
    }
    void TearDown() override
    {
        PavlinKeyboardResponseWait::cancel();
        KDeviceManager::shared().setDevices({});
        VirtualTimeTest::TearDown();
    }

    static HidDeviceInfo record(quint16 pid, int size = 64, const QString &name = {}, quint16 vid = 0)
    {
        HidDeviceInfo i;
        i.vendorId = vid ? vid : AppConfig::makerVendorId();
        i.productId = pid;
        i.reportSize = size;
        i.productName = name;
        i.systemHandle = QStringLiteral("emulated");
        return i;
    }

    // Plugs `device` (its pair joins the matching list) and delivers the arrival.
    template <typename T>
    T *plug(std::unique_ptr<T> device)
    {
        T *d = device.get();
        auto list = backend.matchingList();
        list.append({d->info().vendorId, d->info().productId});
        backend.setMatchingList(list);
        backend.plug(d);
        owned.push_back(std::move(device));
        scheduler.runDue();
        return d;
    }
    EmulatedDevice *plugPlain(const HidDeviceInfo &info) { return plug(std::make_unique<EmulatedDevice>(info)); }
    void unplug(EmulatedDevice *d)
    {
        backend.unplug(d);
        scheduler.runDue();
    }

    static QList<DeviceType> kinds()
    {
        QList<DeviceType> out;
        for (const auto &e : KDeviceManager::shared().devices)
            out.append(e.device);
        return out;
    }
    static DeviceType kind() { return KDeviceManager::shared().connectedDevice; }
    static void setKind(DeviceType t) { KDeviceManager::shared().setConnectedDevice(t); }

    EmulatedHidBackend backend{&scheduler};
    TestHub testHub{&backend, &scheduler};
    Hub &hub = static_cast<Hub &>(*testHub);
    std::vector<std::unique_ptr<EmulatedDevice>> owned;
    int connects = 0;
    int disconnects = 0;
    int usbDisconnecteds = 0;
};

#pragma once

#include "device/DeviceHub.h"
#include "device/DeviceType.h"
#include "device/GamepadEnums.h"

#include <QByteArray>
#include <functional>
#include <memory>

class HIDManager;
struct HidDeviceInfo;

// The real hub (HIDManager) for tests whose subject is not the hub itself:
// pages, managers, engines and fixtures see it as the DeviceHub they are
// given in the program (`->`, `*`, get()), and the few calls only the hub's
// own header declares are forwarded here. It is compiled once, in the test
// support library, so a test holding one is not rebuilt when the hub's
// header changes; tests of the hub include device/HIDManager.h and use it
// directly (or reach it through manager()).
class TestHub
{
public:
    // No hub until one is moved in.
    TestHub();
    explicit TestHub(HidBackend *backend, Scheduler *scheduler = nullptr);
    ~TestHub();
    TestHub(TestHub &&other) noexcept;
    TestHub &operator=(TestHub &&other) noexcept;

    DeviceHub *get() const { return m_view; }
    DeviceHub *operator->() const { return m_view; }
    DeviceHub &operator*() const { return *m_view; }
    explicit operator bool() const { return m_view != nullptr; }
    HIDManager *manager() const { return m_hub.get(); }
    // Destroys the hub (get() is null after).
    void reset();

    // Makes this hub the program's shared one; clearShared() leaves none.
    void setShared();
    static void clearShared();
    // Makes `hub` (one made here, or null) the shared one again.
    static void setShared(DeviceHub *hub);

    void deviceConnected(const HidDeviceInfo &info);
    void hidReadData(qint32 id, const QByteArray &report);

    std::shared_ptr<GamepadDevice> makeGamepadDevice(const HidDeviceInfo &info);
    std::shared_ptr<PavlinKBDevice> makePavlinKBDevice(const HidDeviceInfo &info);
    std::shared_ptr<MouseDevice> makeMouseDevice(const HidDeviceInfo &info);
    // The same, on a hub made elsewhere (the shell's).
    static std::shared_ptr<GamepadDevice> makeGamepadDevice(DeviceHub &hub, const HidDeviceInfo &info);

    AllDeviceModel makeEntry(DeviceType type, const std::shared_ptr<HidDeviceObject> &object,
                             GamepadMode platform = GamepadMode::none,
                             ConnectionType connection = ConnectionType::usb);
    void appendEntry(const AllDeviceModel &entry);
    bool hasEntry(DeviceType type) const;
    bool hasEntry(const std::function<bool(const AllDeviceModel &)> &pred) const;
    int removeEntries(DeviceType type);

    bool isKeyboardAdapterPollActive() const;
    bool isControllerPollActive() const;

private:
    std::unique_ptr<HIDManager> m_hub;
    DeviceHub *m_view = nullptr;
};

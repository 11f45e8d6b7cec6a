#pragma once

#include "device/DeviceType.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>

class HidBackend;

// One carousel entry as the shell sees it: the hub's device record reduced to
// the fields the home page reads and writes.
struct HomeEntry {
    DeviceType device = DeviceType::None;
    int platform = 100; // controller platform code; 100 = none
    ConnectionType connectionType = ConnectionType::usb;
    int version = 0;    // firmware version x 100
    int beta = 0;
    int pid = 0;
    bool isSwitchJump = false;
    qint32 deviceId = 0; // backend id of the entry's device object; 0 when none

    bool isUSB() const { return connectionType == ConnectionType::usb; }
    friend bool operator==(const HomeEntry &, const HomeEntry &) = default;
};

// Platform codes the shell compares with.
namespace PlatformCode {
inline constexpr int switchMode = 0;
inline constexpr int dinputMode = 1;
inline constexpr int xinputMode = 3;
inline constexpr int none = 100;
} // namespace PlatformCode

// What the shell needs of the HID hub. The hub adapter implements it over
// HIDManager and KDeviceManager; tests implement it over the emulated
// backend. Everything runs on the GUI thread.
class DeviceHubPort : public QObject
{
    Q_OBJECT
public:
    explicit DeviceHubPort(QObject *parent = nullptr) : QObject(parent) {}

    // Subscribes the hub to the monitor's arrival, removal and input-report
    // signals. Start-up calls it before the monitor starts, so devices
    // present at launch are seen.
    virtual void addDeviceObservers(HidBackend *backend) = 0;

    // The hub's device list (one entry per recognised device).
    virtual QList<HomeEntry> devices() const = 0;
    // Sorts the hub's list in place by carousel rank (stable).
    virtual void sortDevices() = 0;
    // The device kind the packet builders address.
    virtual DeviceType connectedDevice() const = 0;
    virtual void setConnectedDevice(DeviceType type) = 0;
    // Points the hub's controller, keyboard and mouse objects at the entry's.
    virtual void applyEntry(const HomeEntry &) {}
    // Updates the version fields of the hub's entry with this device id.
    virtual void updateEntryVersion(qint32, int, int, int) {}

    // True while a firmware update runs.
    virtual bool isUpdateStatus() const { return false; }
    virtual void setUpdateStatus(bool) {}
    // The current controller platform.
    virtual int currentPlatform() const { return PlatformCode::none; }
    virtual void setCurrentPlatform(int) {}

    // True when a controller device object is connected.
    virtual bool hasController() const { return false; }
    // Arms the controller's pending request and writes `command` (a
    // controller command code) with `param` and `payload`; false when no
    // controller is connected.
    virtual bool sendControllerCommand(quint16, quint16, const QByteArray &) { return false; }
    // A bare 16-byte header request on the connected controller.
    virtual bool sendControllerHeader(quint16, quint16, quint16, quint32, quint32) { return false; }

    // The beta-firmware switch changed: an open firmware page reloads.
    virtual void firmwareSettingChanged() {}

    // Answers the home page listens for.
    enum class Answer { CobbetType, VexleyVersionInfo, CustomReadFlash, BootGamepadInfo, GamepadGetVersion,
                        BootCallback, WorkMode, SetPlatformComplete };
    using AnswerHandler = std::function<void(quint16 command, const QByteArray &data)>;
    // Replaces the handler of `answer` (an empty function clears it).
    virtual void setAnswerHandler(Answer, AnswerHandler) {}

signals:
    // A device was added to the list.
    void USBConnect();
    // A device was removed from the list.
    void USBDisConnect();
    // A device left (posted before the list is searched).
    void usbDisconnected();
    // A device was removed: the progress overlays close.
    void closeProgressOverlays();
    // The hub asks for a short message (a string-table key).
    void toastRequested(const QString &key);
};

#pragma once

#include "device/DeviceType.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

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
    // Product id of the entry's controller object; 0 when the entry has no
    // controller object.
    int controllerPid = 0;
    bool hasController = false;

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
// DeviceHub and KDeviceManager; tests implement it over the emulated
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
    // The same for the slots that hold no object or one whose device has
    // gone only: a device arriving while another's page is open takes
    // nothing that page talks to.
    virtual void applyEntryWhereFree(const HomeEntry &) {}
    // The answer to the controllers' version query (0x100) of device
    // `deviceId` names the product id of the controller it comes from: each
    // hub entry of that device whose controller object has that product id
    // (or, for 0, each of its entries without a controller object) takes
    // the version, beta and product id; another device's entries, even of
    // the same product, keep theirs. The hub adapter does so for the answer
    // to each of its version queries.
    // (`version`, `beta`, `pid`, `deviceId`)
    virtual void applyListVersion(int, int, int, qint32) {}

    // True while a firmware update runs.
    virtual bool isUpdateStatus() const { return false; }
    virtual void setUpdateStatus(bool) {}
    // The current controller platform.
    virtual int currentPlatform() const { return PlatformCode::none; }
    virtual void setCurrentPlatform(int) {}
    // The platform the Lunden configuration page shows as the real one.
    virtual void setLundenRealPlatform(int) {}
    // How the controller the pages talk to is attached.
    virtual void setControllerConnection(ConnectionType) {}

    // True when a controller device object is connected.
    virtual bool hasController() const { return false; }

    // How a request ended. Every request the shell makes ends exactly once,
    // in one of these, and its completion hears which.
    enum class Outcome {
        Answered,      // the device answered what was asked
        ErrorAnswer,   // the device answered with an error
        TimedOut,      // no answer within the answer time
        DeviceRemoved, // the device left before it answered
        WriteFailed,   // the request could not be written
        NoDevice,      // no device object of the kind: nothing was sent
        Written,       // written; the request has no answer of its own
    };
    Q_ENUM(Outcome)
    // `answer` is the whole input report for Answered and ErrorAnswer.
    using Completion = std::function<void(Outcome, const QByteArray &answer)>;
    // Whether an input report answers a packet request.
    using AnswerMatch = std::function<bool(const QByteArray &report)>;
    // How long a request waits for its answer (the controller's own resends
    // included).
    static constexpr int answerTimeoutMs = 7000;

    // Arms the controller's pending request and writes `command` (a
    // controller command code) with `param` and `payload`.
    // (`command`, `param`, `payload`)
    virtual void sendControllerCommand(quint16, quint16, const QByteArray &, Completion done = {})
    {
        if (done)
            done(Outcome::NoDevice, {});
    }
    // A bare 16-byte header request on the connected controller.
    struct Header {
        quint16 cmd = 0;
        quint16 params = 0;
        quint16 len = 0;
        quint32 totalLen = 0;
        quint32 offset = 0;
    };
    virtual void sendControllerHeader(const Header &, Completion done = {})
    {
        if (done)
            done(Outcome::NoDevice, {});
    }
    // Raw bytes behind the optional report id (0x81) and packet byte (0x05);
    // `match` tells the answer (none: the header the bytes start with).
    virtual void sendControllerPacket(const QByteArray &, bool, bool, AnswerMatch = {}, Completion done = {})
    {
        if (done)
            done(Outcome::NoDevice, {});
    }
    // A 49-byte report after cancelling the controller's pending request; it
    // has no answer of its own.
    virtual void sendControllerShortReport(const QByteArray &, Completion done = {})
    {
        if (done)
            done(Outcome::NoDevice, {});
    }
    // The key-reporting switch (stop = true switches live key reports off)
    // of the device of `entry`: the card that asked, taken when the step
    // happened. It is framed for that device (its kind, how the entry says
    // it is attached) and written to it, in its turn on its line, whichever
    // card is shown by then; once that device has gone nothing is sent
    // (NoDevice). A kind without a switch sends nothing.
    // (`entry`, `stop`)
    virtual void sendKeyReportingSwitch(const HomeEntry &, bool, Completion done = {})
    {
        if (done)
            done(Outcome::NoDevice, {});
    }

    // The bootloader's identity query on the connected controller: `done`
    // gets the firmware version (x 100) the answer names, or nothing when
    // the device did not answer or the answer names no known device.
    virtual void queryBootVersion(std::function<void(std::optional<int>)> done)
    {
        if (done)
            done(std::nullopt);
    }

    // The beta-firmware switch changed: an open firmware page reloads.
    virtual void firmwareSettingChanged() {}

    // The payload of a controller's answer report (`len` bytes from byte
    // 18 of the report, its header at byte 2; cut at the report's end).
    static QByteArray answerPayload(const QByteArray &report);

    // Answers the home page listens for without asking (the answers to its
    // requests come to the requests' completions).
    enum class Answer { BootCallback, WorkMode };
    // `command` is the answer's command (for the boot answers the answered
    // request, e.g. 8 for the product-id query), `value` the 16-bit value the
    // answer carries where it has one (the product id for 8), `data` its
    // bytes.
    using AnswerHandler = std::function<void(quint16 command, quint16 value, const QByteArray &data)>;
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

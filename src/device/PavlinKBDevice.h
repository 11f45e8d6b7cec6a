#pragma once

#include "device/DeviceType.h"
#include "device/GamepadHeader.h"
#include "device/HidDeviceObject.h"
#include "device/PavlinCmd.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <QPointer>
#include <functional>
#include <optional>

// The re-send state a keyboard device object carries: a repeating 1.0 s
// timer, the pending report and the number of re-sends made.
struct ResendState {
    std::unique_ptr<SchedulerTimer> retryTimer;
    std::optional<QByteArray> retryData;
    int retryCount = 0;
};

// One connected keyboard, keyboard receiver or adapter. Writes keyboard
// commands, keyboard bootloader packets and the reports of the keyboard
// data managers (with their report-id and mode-byte rules by device kind),
// and re-sends the reports of the retrying senders until the reply
// handling stops them.
class PavlinKBDevice : public HidDeviceObject
{
    Q_OBJECT
public:
    static constexpr quint8 REPORTID_OUT = 0x81;

    PavlinKBDevice(HidBackend *backend, const HidDeviceInfo &info, DeviceHub *hub = nullptr,
                   Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~PavlinKBDevice() override;

    // The keyboard command builder: 0x81, 0x04 and the command's bytes.
    // `offset` and `length` are the macro index and mode of the macro
    // binding (mode 7 clears the binding).
    bool sendCommand(PavlinCmd cmd, const QByteArray &data = {}, quint32 offset = 0, quint32 length = 0);
    QByteArray buildCommand(PavlinCmd cmd, const QByteArray &data, quint32 offset, quint32 length) const;
    // 0x81, then 5 (6 when `alternate`), then the header and the data.
    bool sendBootPacket(const GamepadHeader &header, const QByteArray &data, bool alternate);
    quint8 bootCmdPacket() const { return m_bootCmdPacket; }

    // --- Senders of the keyboard data managers --------------------------
    bool sendReport(const QByteArray &data, bool withModeByte);
    bool sendKeyboardReport(const QByteArray &data, bool withModeByte);
    void sendKeyboardReportWithRetry(const QByteArray &data, bool withModeByte);
    // Writes the data padded to 64 bytes and waits for the answer in three
    // 1.0 s steps, re-writing it at each (see PavlinKeyboardResponseWait).
    void sendReportWithRetry(const QByteArray &data);

    // Stops the re-send state; with `cancelWorkItem` also the response wait.
    void stopSendRetry(bool cancelWorkItem);
    void startRetryTimer();
    void resendTick();

    const ResendState &resendState() const { return m_resend; }
    bool awaitsAnswer() const override;

    // Report prefixes by device kind (exposed for the tests): the kind
    // given, or the current kind. This device's own senders give its kind
    // (DeviceHub::kindOf), which stays its own while another device's card
    // shows.
    static QByteArray reportPrefix(const QByteArray &data, bool withModeByte,
                                   std::optional<DeviceType> kind = std::nullopt);
    static QByteArray trevelPrefix(const QByteArray &data, bool withModeByte,
                                   std::optional<DeviceType> kind = std::nullopt);
    static QByteArray keyboardReportPrefix(bool withModeByte, std::optional<DeviceType> kind = std::nullopt);
    static QByteArray keyboardRetryPrefix(const QByteArray &data, bool withModeByte,
                                          std::optional<DeviceType> kind = std::nullopt);
    // The kind this device's packets are framed for.
    DeviceType ownKind() const;

    // Writes `report` zero-filled to 64 bytes (no prefix).
    bool writePadded(const QByteArray &report);
    // The key-code block that KEYBOARD_WRITE_KEYSCODE_DATA_CMD carries after
    // 0xA0 0x00; filled in by the keyboard core.
    static void setKeyCodeBlockBuilder(std::function<QByteArray()> builder);

signals:
    // The retrying sender gave up after its last re-send.
    void resendTimedOut();

protected:
    void onRemoved() override;

private:
    void startResendState(const QByteArray &report);
    quint8 m_bootCmdPacket = 5;
    ResendState m_resend;
};

// The response wait of PavlinKBDevice::sendReportWithRetry(): one chain for
// the whole program (a new wait replaces the old one). Writes the report
// again after 1, 2 and 3 s unless cancelled; after that it gives up and
// reports it.
class PavlinKeyboardResponseWait
{
public:
    static void start(PavlinKBDevice *device, const QByteArray &report);
    static void cancel();
    // Ends the wait when it writes to the device with this id.
    static void cancelFor(qint32 deviceId);
    // The id of the device the running wait writes to.
    static std::optional<qint32> deviceId();
    // Ends the wait when it belongs to `device` (removed or destroyed).
    static void deviceGone(const PavlinKBDevice *device);
    static bool isActive();
    // Called when the wait gives up without an answer.
    static void setTimeoutHandler(std::function<void()> handler);
};


#pragma once

#include <array>

#include "device/GamepadHeader.h"
#include "device/HidDeviceObject.h"
#include "platform/Scheduler.h"

#include <QByteArray>
#include <functional>

// One connected controller, 2.4 GHz receiver or adapter: builds the 64-byte
// output reports of the controller protocols, keeps at most one request
// pending and resends it when no answer arrives.
//
// Watchdog: a 1.0 s timer starts after each successful write of the pending
// request; its expiry schedules a resend 1.0 s later. An unanswered request
// is thus written at 0 s, resent at about 2, 4 and 6 s and given up at about
// 7 s, which is reported through requestFailed(TimedOut). A resend repeats
// exactly the report the request was armed with.
//
// Answers are not read here: the hub's dispatcher ends the pending request
// (autoRetryTick(true)) when a report of the device's kind arrives.
class GamepadDevice : public HidDeviceObject
{
    Q_OBJECT
public:
    enum class Failure { TimedOut, WriteFailed, DeviceRemoved };
    Q_ENUM(Failure)

    static constexpr quint8 CUSTOM_CMD_PACKET = 0x81;
    static constexpr quint8 BOOT_CMD_PACKET = 0x05;
    static constexpr quint8 REPORTID_OUT = 0x81;

    GamepadDevice(HidBackend *backend, const HidDeviceInfo &info, DeviceHub *hub = nullptr,
                  Scheduler *scheduler = nullptr, QObject *parent = nullptr);
    ~GamepadDevice() override;

    // --- Requests that arm the pending state --------------------------------
    // Raw bytes behind the optional 0x81 / 0x05 prefix bytes.
    void send(const QByteArray &bytes, bool needReportID, bool needPacket);
    void sendCustomRequest(const GamepadHeader &header, const QByteArray &data);
    void sendBootRequest(const GamepadHeader &header, const QByteArray &data);
    // "Arm and write": cancels what is pending, arms the command and writes
    // it through writeCommand(). The set-platform and the macro erase take
    // their header as `data` (GamepadHeader::size bytes: the platform, and
    // the slot, of the controller they were asked for); without it nothing
    // is sent and the request fails at once.
    void armAndWriteCommand(GamepadCustomCommand cmd, const QByteArray &data = {}, quint16 param = 0,
                            quint32 offset = 0,
                            HIDGamepadWriteControlType writeType = HIDGamepadWriteControlType::Type_None);

    // --- Writers (no arming) ---------------------------------------------
    // Each returns whether the report was written. The writers marked
    // "timer" restart the watchdog of a pending request after the write.
    bool writeFramedData(const QByteArray &bytes, bool needReportID, bool needPacket); // timer
    bool writeCustomPacket(const GamepadHeader &header, const QByteArray &data);       // timer
    bool writeBootPacket(const GamepadHeader &header, const QByteArray &data);         // timer
    bool writeCommand(GamepadCustomCommand cmd, const QByteArray &data, quint16 param, quint32 offset,
                      HIDGamepadWriteControlType writeType); // timer
    bool sendRaw(const QByteArray &bytes);
    bool writeRawReport(const QByteArray &bytes);
    void sendReportUnchecked(const QByteArray &bytes);
    bool sendShortReport(const QByteArray &bytes, bool needReportID, bool needPacket);
    // The live-input poll writer: at most one write per 3 ms, never arms.
    bool sendThrottledModeReport(GamepadCustomCommand cmd);
    // Feature write of 64 bytes, then a feature read of the same id, on the
    // backend's device thread: the GUI thread is never held. The completion
    // runs later on this thread, exactly once: with the reply as UTF-8 text,
    // or with nothing when the write or the read failed, the reply is not
    // UTF-8, the device goes, or no answer came within featureAnswerTimeoutMs.
    void exchangeFeatureReport(const QByteArray &bytes, std::function<void(std::optional<QString>)> completion);
    static constexpr int featureAnswerTimeoutMs = 2000;

    // The report bytes each writer produces, for the tests and the emulator
    // (buildCommand: empty for a command missing its header).
    QByteArray buildCustomPacket(const GamepadHeader &header, const QByteArray &data) const;
    QByteArray buildCommand(GamepadCustomCommand cmd, const QByteArray &data, quint16 param, quint32 offset,
                            HIDGamepadWriteControlType writeType) const;

    // --- Pending state -----------------------------------------------------
    void cancelPendingRequest();
    void startAutoRetryTimer();
    // stop = true: the answer arrived; ends the request. stop = false: one
    // watchdog expiry.
    void autoRetryTick(bool stop);

    bool isWaitingForResponse() const { return m_waiting; }
    bool awaitsAnswer() const override { return m_waiting && !isRemoved(); }
    qint64 cycleCount() const { return m_cycleCount; }
    qint64 retryCount() const { return m_retryCount; }
    // How often the request of `cycle` (cycleCount() once it was armed)
    // was written: its first write and each resend; 0 when that request is
    // not among the last few armed.
    int sendingsOf(qint64 cycle) const;
    GamepadCustomCommand pendingCommand() const { return m_pcmdType; }
    HIDGamepadWriteControlType pendingWriteType() const { return m_pwriteType; }
    bool hasPendingHeader() const { return m_hasHeader; }
    // Whether configuration pieces (command 1) went out after the last save
    // command: only then has a save anything to keep (with none, it would
    // only write the controller's flash again).
    bool hasUnsavedPieces() const { return m_unsavedPieces; }

signals:
    // The pending request ended without an answer.
    void requestFailed(GamepadDevice::Failure failure);

protected:
    void onRemoved() override;
    // A write of the pending request (its first or a resend) that failed
    // after it was handed over ends the request as a refused write does.
    void onWriteFailed(quint64 write) override;
    void reportHandedOver(const QByteArray &report) override;

private:
    void arm();
    void armedWriteFinished(bool ok);
    void fail(Failure failure);
    QByteArray framed(const QByteArray &bytes, bool needReportID, bool needPacket) const;

    SchedulerTimer m_autoRetryTimer;
    SchedulerTimer m_resendTimer;
    qint64 m_lastWriteTime = std::numeric_limits<qint64>::min() / 2;
    qint64 m_retryCount = 0;
    bool m_waiting = false;
    bool m_isNeedReportID = false;
    bool m_isNeedPACKET = false;
    qint64 m_cycleCount = 0;
    // The sendings of the last requests armed, by their cycle.
    std::array<std::pair<qint64, int>, 4> m_sendings{};
    bool m_hasHeader = false;
    bool m_unsavedPieces = false;
    GamepadHeader m_currentHeader{};
    QByteArray m_currentData;
    GamepadCustomCommand m_pcmdType = GamepadCustomCommand::customReadDataCmd;
    QByteArray m_pdata;
    quint32 m_poffset = 0;
    HIDGamepadWriteControlType m_pwriteType = HIDGamepadWriteControlType::Type_None;
    // The report the pending request was written as; a resend repeats it.
    QByteArray m_armedReport;
    // The number of the first write of the pending request: a failure of an
    // earlier write belongs to a request that has ended.
    quint64 m_firstWriteOfRequest = 1;
};

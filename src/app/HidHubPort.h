#pragma once

#include "app/DeviceHubPort.h"
#include "platform/Scheduler.h"

#include <QList>
#include <QPointer>
#include <memory>

class DeviceHub;
class GamepadDevice;
class HIDManager;
struct AllDeviceModel;

// The shell's view of the HID hub (HIDManager) and its device record
// (KDeviceManager). The hub is created in addDeviceObservers(), which
// start-up runs before the monitor starts.
//
// Requests: each request the shell makes takes its turn among the
// controller's writes (ControllerWriteSession's line): asked while a write
// to the controller is out, it is written once that write and those asked
// before it have ended, so it overtakes, cancels or times out none of
// them. It is kept until it ends, once, in the input report that answers
// it (or an error answer naming its command), its time-out (counted from
// its turn), the removal of its device or a failed write; the request's
// completion hears which, with the answer. Answers are recognised from the
// reports of the request's own device after the hub has dispatched them:
// another device's report, or one naming another command, ends nothing.
class HidHubPort : public DeviceHubPort
{
    Q_OBJECT
public:
    explicit HidHubPort(QObject *parent = nullptr);
    ~HidHubPort() override;

    HIDManager *hub() const { return m_hub.get(); }
    // The same hub as the narrow view pages and managers see.
    DeviceHub *deviceHub() const;

    void addDeviceObservers(HidBackend *backend) override;
    // Connects every registered family to the hub, once: run when the
    // first device arrives and when the first page is asked for.
    void attachFamilies();
    QList<HomeEntry> devices() const override;
    void sortDevices() override;
    DeviceType connectedDevice() const override;
    void setConnectedDevice(DeviceType type) override;
    void applyEntry(const HomeEntry &entry) override;
    void applyEntryWhereFree(const HomeEntry &entry) override;
    void applyListVersion(int version, int beta, int pid, qint32 deviceId) override;
    bool isUpdateStatus() const override;
    void setUpdateStatus(bool on) override;
    int currentPlatform() const override;
    void setCurrentPlatform(int platform) override;
    void setLundenRealPlatform(int platform) override;
    void setControllerConnection(ConnectionType connection) override;
    bool hasController() const override;
    void sendControllerCommand(quint16 command, quint16 param, const QByteArray &payload,
                               Completion done = {}) override;
    void sendControllerHeader(const Header &header, Completion done = {}) override;
    void sendControllerPacket(const QByteArray &bytes, bool needReportID, bool needPacket, AnswerMatch match = {},
                              Completion done = {}) override;
    void sendControllerShortReport(const QByteArray &bytes, Completion done = {}) override;
    void sendKeyReportingSwitch(const HomeEntry &entry, bool stop, Completion done = {}) override;
    void queryBootVersion(std::function<void(std::optional<int>)> done) override;
    void firmwareSettingChanged() override;
    void setAnswerHandler(Answer answer, AnswerHandler handler) override;

    static HomeEntry toHomeEntry(const AllDeviceModel &model);
    // The answer test of a request that starts with a controller header
    // with command `cmd`: the acknowledgement (response command 4) or the
    // boot answer (command 0) naming `cmd`.
    static AnswerMatch headerAnswer(quint16 cmd);
    // Requests still waiting for their answer.
    int pendingRequests() const { return int(m_pending.size()); }
    // The controllers' version query.
    static constexpr quint16 versionCommand = 0x100;

private:
    void applyEntryObjects(const HomeEntry &entry, bool onlyFree);
    // The hub's record of `entry`'s device (its kind and device id); null
    // once that device has gone.
    static const AllDeviceModel *recordOf(const HomeEntry &entry);
    struct Pending {
        quint64 serial = 0;
        qint32 deviceId = 0;
        // The command the request names (0: unknown, a packet with a
        // match of its own).
        quint16 command = 0;
        AnswerMatch match;
        Completion done;
        Scheduler::TaskId deadline = 0;
    };
    // Sends through `write` on the connected controller, in its turn among
    // the controller's writes, and keeps the request until it ends.
    void track(const std::shared_ptr<GamepadDevice> &device, quint16 command, AnswerMatch match, Completion done,
               std::function<bool()> write);
    void writeTracked(const std::shared_ptr<GamepadDevice> &device, quint16 command, AnswerMatch match,
                      Completion done, const std::function<bool()> &write);
    void finish(quint64 serial, Outcome outcome, const QByteArray &answer = {});
    void inputReport(qint32 id, const QByteArray &report);
    void deviceRemoved(qint32 id);

    std::unique_ptr<HIDManager> m_hub;
    bool m_familiesAttached = false;
    QList<Pending> m_pending;
    quint64 m_serial = 0;
    // Requests waiting for their turn in the controller's line, by the
    // serial of their wait: one whose device goes meanwhile ends at once.
    struct Waiting {
        quint64 serial = 0;
        qint32 deviceId = 0;
        Completion done;
    };
    QList<Waiting> m_waiting;
    quint64 m_waitSerial = 0;
    // Takes the waiting request `serial` off the list; false when it ended
    // while it waited.
    bool takeWaiting(quint64 serial);
    void endWaiting(quint64 serial, Outcome outcome);
};

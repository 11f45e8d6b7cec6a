#pragma once

#include "device/DeviceLine.h"
#include "device/GamepadHeader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class DeviceHub;
class GamepadDevice;
class Scheduler;

// Controller information of a receiver's 0xC0 reply (44 bytes on the wire,
// little-endian, in this order).
struct GAMEAPD_INFO_T {
    static constexpr qsizetype size = 44;
    quint16 pid = 0;
    quint8 sub_pid = 0;
    quint8 reserved = 0;
    quint32 version = 0;
    std::array<quint32, 3> chip_uid{};
    std::array<quint32, 3> boot_id{};
    quint32 boot_id_flash_address = 0;
    quint32 application_id_flash_address = 0;
    quint32 application_version_flash_address = 0;

    static std::optional<GAMEAPD_INFO_T> fromBytes(QByteArrayView bytes);
    QString description() const;
};

// The receiver protocol of the 2.4 GHz receivers, the Bluetooth adapter and
// the controllers sharing it: version and controller-information queries,
// the forwarding of the adapter's save-data replies, and what the firmware
// update (ReceiverFirmwareUpdate, on the block firmware engine) keeps here:
// the controller information and identity it computes, the success toast
// and the restart after it.
//
// Requests go out to the receiver they were asked of, each in its turn on
// that device's line; replies come in through the dispatcher
// (handleInputReport).
class ReceiverManager : public QObject
{
    Q_OBJECT
public:
    explicit ReceiverManager(DeviceHub *hub);
    ~ReceiverManager() override;

    // State, named as the update pages read it.
    bool isWriteFile = false;
    QByteArray App_Serial_UInt8;
    std::array<quint32, 3> Device_Serial{};
    std::array<quint32, 3> App_Serial{};
    GAMEAPD_INFO_T gamepadInfo;
    bool canRequest = true;

    std::function<void(QString, QString)> receiverVersionCallback;
    std::function<void(bool)> getPidCallback;
    std::function<void(bool)> earseCallback;
    std::function<void(bool)> readGamepadInfoCallback;
    std::function<void(GamepadHeader, QByteArray)> onSWendleDataReceived;
    std::function<void(GamepadHeader, QByteArray)> onSWendleInnerDataReceived;

    // Requests. Each is made on the receiver given (the device the user's
    // step asked it of, not the one shown when it goes out) and takes its
    // turn on that device's line (DeviceHub::line), the line the writes
    // of the controller behind it take theirs on: one request out at a
    // time, in the order asked, none refused for another's being out. A
    // query is out from its sending to its answer or, when none arrives
    // within versionTimeoutMs, to its time-out (`failed` with "设备无响应";
    // its answer is then owed on the line: come late, it answers no
    // request after it); a receiver gone before its turn or while its
    // query is out ends it at once with "设备已断开", and the line goes on.
    // Each query ends once and its caller hears how.
    using Failed = std::function<void(const QString &why)>;
    static constexpr int versionTimeoutMs = 7000;
    // The version query (00 21 01 00).
    void getVersion(const std::shared_ptr<GamepadDevice> &receiver, std::function<void(QString, QString)> completion,
                    Failed failed = {});
    // The version query to the receiver connected now.
    void getVersion(std::function<void(QString, QString)> completion, Failed failed = {});
    // The controller-information query (header cmd 0xC0): its answer is
    // kept in gamepadInfo and Device_Serial before `completion` runs.
    void readGamepadInfo(const std::shared_ptr<GamepadDevice> &receiver, std::function<void()> completion,
                         Failed failed = {});
    bool isVersionQueryPending() const;
    // After a successful update of `receiver`: replies are no longer
    // parsed, the toast "固件更新成功" is asked for and that receiver (not
    // the device addressed by then) is restarted 2.5 s later.
    void finishUpdate(std::weak_ptr<GamepadDevice> receiver);
    // The controller reboot request (header cmd 7, len 8, totalLen 8) to
    // `receiver`, while it is there, in its turn on the receiver's line (a
    // device that restarts does not answer: the turn ends once it is sent).
    void sendRebootRequest(const std::shared_ptr<GamepadDevice> &receiver);

    // A report of the device `deviceId` (0: not known; it answers the
    // query out of its kind on any receiver).
    void handleInputReport(const QByteArray &report, qint32 deviceId = 0);
    void parseReply(const QByteArray &bytes, qint32 deviceId = 0);
    // The (version text, beta text) of a version answer in either of its
    // two forms (0C 00: version byte 8, beta byte 9; 02 22: version
    // little-endian at 2, beta at 4); none for any other report.
    static std::optional<std::pair<QString, QString>> versionReply(const QByteArray &bytes);

    // Whether a firmware update of the receiver runs (set by the update).
    bool isUpdating() const { return m_updating; }
    void setUpdateRunning(bool running);
    // The receiver product ids that accept an update.
    static bool isKnownReceiverPid(quint16 pid);
    // The identity word of one serial word.
    static quint32 identityWord(quint32 serialWord);

signals:
    // The success text the pages show as a toast ("固件更新成功").
    void toastRequested(const QString &key);

private:
    enum class Query { Version, GamepadInfo, Reboot };
    struct Asked {
        Query query = Query::Version;
        std::weak_ptr<GamepadDevice> receiver;
        qint32 deviceId = 0;
        QByteArray packet;
        bool withReportId = false;
        std::shared_ptr<DeviceLine> line;
        DeviceLine::Turn turn = 0;
        bool out = false;
        quint64 timeout = 0;
        std::function<void(QString, QString)> version;
        std::function<void()> info;
        Failed failed;
    };
    void ask(std::shared_ptr<Asked> asked);
    void start(const std::shared_ptr<Asked> &asked, DeviceLine::Turn turn);
    // Takes `asked` out of the line; its caller is told by the caller.
    void end(const std::shared_ptr<Asked> &asked);
    void fail(const std::shared_ptr<Asked> &asked, const QString &why);
    // The answer of `asked`, given up, is owed on its line
    // (DeviceLine::owe): whichever request is out when it comes, it
    // answers nothing.
    void oweAnswer(const Asked &asked);
    // The query of `query` out on `deviceId`'s line (0: on any).
    std::shared_ptr<Asked> outOf(Query query, qint32 deviceId) const;
    void after(int ms, std::function<void()> step);
    Scheduler *scheduler() const;

    DeviceHub *m_hub;
    bool m_updating = false;
    QList<std::shared_ptr<Asked>> m_asked;
};

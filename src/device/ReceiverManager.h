#pragma once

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
// Requests go out through the hub's controller; replies come in through the
// dispatcher (handleInputReport).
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

    // Requests.
    // The version query. It ends in the version answer (`completion`) or,
    // when none arrives within versionTimeoutMs, in `timedOut`; a later
    // query replaces an earlier one.
    void getVersion(std::function<void(QString, QString)> completion, std::function<void()> timedOut = {});
    static constexpr int versionTimeoutMs = 7000;
    bool isVersionQueryPending() const { return m_versionTimeout != 0; }
    // After a successful update of `receiver`: replies are no longer
    // parsed, the toast "固件更新成功" is asked for and that receiver (not
    // the device addressed by then) is restarted 2.5 s later.
    void finishUpdate(std::weak_ptr<GamepadDevice> receiver);
    // The controller reboot request (header cmd 7, len 8, totalLen 8) to
    // `receiver`, while it is there.
    void sendRebootRequest(const std::shared_ptr<GamepadDevice> &receiver);

    void handleInputReport(const QByteArray &report);
    void parseReply(const QByteArray &bytes);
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
    void after(int ms, std::function<void()> step);

    DeviceHub *m_hub;
    bool m_updating = false;
    void versionAnswered();
    quint64 m_versionTimeout = 0;
};

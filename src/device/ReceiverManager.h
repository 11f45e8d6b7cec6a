#pragma once

#include "device/GamepadHeader.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>

class HIDManager;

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

// The bootloader protocol of the 2.4 GHz receivers, the Bluetooth adapter
// and the controllers sharing it: version and product-id queries, controller
// information, and the two-image firmware update (erase, 46-byte chunks, the
// application identity and the version word behind each image, reboot).
//
// Requests go out through the hub's controller (GamepadDevice::send with the
// 0x05 packet byte), so the controller's watchdog resends them; replies come
// in through the dispatcher (handleInputReport). An update ends in
// updateFinished() or updateFailed(reason), never silently.
class ReceiverManager : public QObject
{
    Q_OBJECT
public:
    // One firmware image: the fields of its segment header that matter here
    // (when the segment has a header) and its bytes.
    struct FirmwareImage {
        bool hasHeader = false;
        quint32 version = 0;
        quint32 desAddress = 0;
        quint32 desLen = 0;
        QByteArray bytes;
    };

    explicit ReceiverManager(HIDManager *hub);
    ~ReceiverManager() override;

    // State, named as the update pages read it.
    quint32 firmware_Write_length = 0;
    quint32 actualLen = 46;
    qint64 offset = 0;
    qint64 currentIndex = 0;
    quint32 has_Write_length = 0;
    QList<FirmwareImage> fwArrs;
    FirmwareImage currentFwModel;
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
    std::function<void(quint32)> hasSendDataCallback;
    std::function<void(GamepadHeader, QByteArray)> onSWendleDataReceived;
    std::function<void(GamepadHeader, QByteArray)> onSWendleInnerDataReceived;

    // Requests.
    // The version query. It ends in the version answer (`completion`) or,
    // when none arrives within versionTimeoutMs, in `timedOut`; a later
    // query replaces an earlier one.
    void getVersion(std::function<void(QString, QString)> completion, std::function<void()> timedOut = {});
    static constexpr int versionTimeoutMs = 7000;
    bool isVersionQueryPending() const { return m_versionTimeout != 0; }
    void startUpdate(std::function<void(quint32)> progress);
    void readGamepadInfo();
    void queryPid();
    void eraseFirstSegment();
    void writeFirstSegmentChunk(bool advance);
    void applicationEncodeId();
    void writeVersionWord();
    void eraseSecondSegment();
    void writeSecondSegmentChunk(bool advance);
    void writeSecondEncodeId();
    void writeSecondVersionWord();
    void finishUpdate();
    // The controller reboot request (header cmd 7, len 8, totalLen 8).
    void sendRebootRequest();

    void handleInputReport(const QByteArray &report);
    void parseReply(const QByteArray &bytes);

    bool isUpdating() const { return m_updating; }
    // The receiver product ids that accept an update.
    static bool isKnownReceiverPid(quint16 pid);
    // The identity word of one serial word.
    static quint32 identityWord(quint32 serialWord);

signals:
    void updateFinished();
    void updateFailed(const QString &reason);
    // The success text the pages show as a toast ("固件更新成功").
    void toastRequested(const QString &key);

private:
    bool sendPacket(const QByteArray &bytes); // 0x05 + bytes
    void after(int ms, std::function<void()> step);
    void failUpdate(const QString &reason);
    void writeChunk(bool second, bool advance);
    bool identityAtDeviceAddress() const;

    HIDManager *m_hub;
    bool m_updating = false;
    void versionAnswered();
    quint64 m_versionTimeout = 0;
    QMetaObject::Connection m_deviceWatch;
};

#pragma once

#include "device/DeviceType.h"
#include "update/BlockFirmwarePlan.h"
#include "update/FirmwareSegments.h"

#include <QObject>
#include <expected>
#include <memory>

class BlockFirmwareEngine;
class BlockFirmwareLink;
class DeviceHub;
class GamepadDevice;
class Scheduler;

// The firmware writers of the Orlet controller and the Orlet joystick, each
// one image on the block firmware engine with its own framing.
//
// - Controller (S_Orlet, S_OrletBoot): the enter-update request (81 00 50 in
//   D-input mode, else the work-mode command), 3.5 s (a boot loader: at
//   once), the first segment erased whole (cmd 4, totalLen its length, at
//   its address) and written in packets of at most 46 bytes (cmd 3, CRC-16
//   of the data, totalLen the segment's length, each after the previous
//   one's acknowledgement 00 05 .. 03 at its address), 0.1 s, the version
//   record erased (cmd 4, 32 bytes at 0x01017040) and written (cmd 2, the
//   version; the controller does not answer it), 0.5 s, the restart (cmd 7,
//   no answer). Some segment of the file must name the controller's product
//   id.
// - Joystick (S_OrletJoyStick, S_OrletJoyStickBoot): 81 05 00 50, 1.0 s (a
//   boot loader: at once), the two header packets (the first one's
//   acknowledgement carries the serial words), the data in packets of at
//   most 32 bytes, the check packet with the identity of the serial words
//   (answered 06 00 16 01 or 09 00 16 04) and the completion packet. Every
//   packet after the acknowledgement of the one before; an answer counts
//   only for the packet sent last.
//
// Every start ends exactly once in finished(): success, a refused file, no
// answer after the resends (1.0 s, three times) or the device's removal.
// The application's update flag is set from the start to the end. Runs on
// the GUI thread.
class OrletFirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    explicit OrletFirmwareUpdate(DeviceHub *hub, QObject *parent = nullptr);
    ~OrletFirmwareUpdate() override;

    void setScheduler(Scheduler *scheduler);

    // Splits an Orlet firmware file into its segments (at most three). A
    // file under 28 bytes or whose first segment runs past its end is
    // refused; a later segment that runs past the end ends the list.
    static std::expected<QList<FirmwareModel>, QString> splitFile(const QByteArray &file);

    // Starts writing `segments` to `device`, a device of `kind` (null: the
    // hub's connected device); `productId` is the controller's (from its
    // version answer) and `dinput` whether that controller is in D-input
    // mode. Every packet of the run goes to that device, whichever the hub
    // addresses later. False (and finished() with the reason) when it
    // cannot start.
    bool start(DeviceType kind, const QList<FirmwareModel> &segments, quint16 productId, bool dinput,
               const std::shared_ptr<GamepadDevice> &device = nullptr);
    bool isRunning() const { return m_running; }

    // Failure texts (string-table keys).
    static QString fileRefusedText() { return QStringLiteral("固件文件无效"); }
    static QString otherModelText() { return QStringLiteral("固件与设备不匹配"); }

signals:
    // The written fraction, 0 to 1, and the bytes of the segment written.
    void progressChanged(double fraction);
    void bytesWritten(quint32 bytes);
    void finished(bool success, const QString &message);

private:
    BlockFirmwarePlan controllerPlan(const FirmwareModel &segment, bool boot, bool dinput) const;
    BlockFirmwarePlan joystickPlan(const FirmwareModel &segment, bool boot);
    void end(bool success, const QString &message);

    DeviceHub *m_hub = nullptr;
    Scheduler *m_scheduler = nullptr;
    bool m_running = false;
    quint32 m_segmentLength = 0;
    std::unique_ptr<BlockFirmwareEngine> m_engine;
    std::unique_ptr<BlockFirmwareLink> m_link;
    std::array<quint32, 3> m_serial{};
};

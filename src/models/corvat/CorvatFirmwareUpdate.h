#pragma once

#include "device/DeviceType.h"
#include "update/BlockFirmwarePlan.h"
#include "update/FirmwareSegments.h"
#include "update/ControllerReceiverUpdate.h"

#include <QObject>
#include <expected>
#include <memory>

class BlockFirmwareEngine;
class DeviceHub;
class GamepadDevice;
class HubCustomLink;
class Scheduler;

// The firmware update of the Corvat controller and its receiver, on the
// block firmware engine over the hub's connected device. Only the file's
// first segment is written.
//
// - Corvat (the controller running its firmware): 0xC1, its reply erases
//   the whole image area (erase of the image's length at 0); then each
//   4096-byte block is written at once (the erase cleared it), each packet
//   acknowledged at its offset (the device checks its CRC), and asked for
//   its CRC once written, before the next (our read-back: an acknowledged
//   packet is not yet written flash): one that does not read back is
//   erased (4096 bytes, also for a short last block) and written again, a
//   bounded number of times. Then
//   the end of the image (0xC4, 16 bytes: length, version, eight 0 bytes).
//   A 0xC4 answer is followed 0.2 s later by the restart 7; a 0xC2 answer
//   asks for the boot information (0xC4: length, version, tag, length),
//   whose answer is followed by the same 0.2 s and restart.
// - CorvatReceiver: the product id query 8 first, then as the controller;
//   a 0xC2 answer to the end of the image restarts the receiver at once.
// - CorvatBoot (the controller in its bootloader): the image erased whole at
//   its destination address and written there packet by packet, then the
//   version word (2 at 0x01017040), 0.5 s, the restart (7, length 8). The
//   bootloader answers no CRC query, so its packets' acknowledgements are
//   all there is to go by.
//
// Every start ends exactly once in finished(): success (the device
// acknowledged every step of the image), a refused image, no answer, a
// refusal or the device's removal. The application's update flag is set
// from the start to the end.
class CorvatFirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    explicit CorvatFirmwareUpdate(DeviceHub *hub, QObject *parent = nullptr);
    ~CorvatFirmwareUpdate() override;

    void setScheduler(Scheduler *scheduler);

    // The first segment of a Corvat firmware file (later bytes are
    // ignored): a file shorter than its header, or whose image runs past
    // its end, is refused.
    static std::expected<QList<FirmwareModel>, FirmwareParseError> readFile(const QByteArray &file);

    // Starts writing the first of `segments` to `controller` (null: the
    // hub's connected device), a device of `kind`. False (and finished()
    // with the reason) when it cannot start: an update already runs, the
    // kind is not one of the three, the image is empty or cut short, or
    // that device is not there.
    bool start(DeviceType kind, const QList<FirmwareModel> &segments,
               const std::shared_ptr<GamepadDevice> &controller = nullptr);
    bool isRunning() const { return m_running; }

    static bool servesKind(DeviceType kind);

    // The options of the receiver image writer in its Corvat form: writes
    // with total length 0, erase steps of `flashAlignSize`, the closing
    // check as given, no restart.
    static ControllerReceiverUpdate::Options receiverWriterOptions(quint32 flashAlignSize, const CheckSumData &check);

    // Where the bootloader keeps the version word, the pauses before the
    // restarts.
    static constexpr quint32 versionWordAddress = 0x01017040;
    static constexpr int restartPauseMs = 200;
    static constexpr int bootRestartPauseMs = 500;

signals:
    // The written fraction, 0 to 1.
    void progressChanged(double fraction);
    void finished(bool success, const QString &message);

private:
    BlockFirmwarePlan blockPlan(DeviceType kind) const;
    BlockFirmwarePlan bootPlan(const FirmwareModel &image) const;
    void end(bool success, const QString &message);

    DeviceHub *m_hub = nullptr;
    bool m_running = false;
    std::unique_ptr<HubCustomLink> m_link;
    std::unique_ptr<BlockFirmwareEngine> m_engine;
};

#pragma once

#include "device/DeviceType.h"
#include "update/BlockFirmwarePlan.h"
#include "update/FirmwareSegments.h"

#include <QObject>
#include <expected>
#include <memory>

class BlockFirmwareEngine;
class DeviceHub;
class GamepadDevice;
class HubCustomLink;
class ControllerReceiverUpdate;
class Scheduler;

// The firmware update of the Lunden family: the controller (normal mode and
// bootloader), its charging dock's bootloader and its receiver (normal mode
// and bootloader), each in its own sequence of commands on the block
// firmware engine; the receiver's image goes through the receiver firmware
// writer. The update page hands it the file's segments and shows its
// progress and end.
//
// - Lunden: the segments of product id 0x6009 block by block from flash
//   address 0 (one per destination address), then the first other segment:
//   0xC1 (parameters 0x8000), 0.5 s, the image erased whole at 0x40000000
//   and written there as one stream of 46-byte packets, each acknowledged;
//   then each 4096-byte block of it asked for its CRC once (our read-back:
//   an acknowledged packet is not yet written flash; a block that does not
//   read back is erased and written again), 0.1 s, the info header 0xC4,
//   the controller's "data updated" command, 0.5 s, restart.
// - LundenBoot: the first segment not of product id 0x6009 erased whole and
//   written at 0x40000000, restart (the page closes: closeRequested()). The
//   bootloader has no CRC query: each packet's acknowledgement is its
//   check.
// - LundenBootDock: per destination address (those other than 0 first) 0xC1
//   at the address (for address 0: 0x50, 0.5 s, 0xC1), whose reply names
//   how many leading bytes the dock keeps; the rest block by block at the
//   address; then 0xC2, the info header 0xC4 and the restart.
// - LundenReceiver, LundenReceiverBoot: the last segment through the
//   receiver writer (the normal-mode receiver first switched over).
//
// Every start ends exactly once in finished(): success (the device is known
// to hold the image), a refused image, no answer, a refusal or the device's
// removal. The application's update flag is set from the start to the end.
class LundenFirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    explicit LundenFirmwareUpdate(DeviceHub *hub, QObject *parent = nullptr);
    ~LundenFirmwareUpdate() override;

    void setScheduler(Scheduler *scheduler);

    // Splits a Lunden firmware file into its segments (at most three).
    static std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file);

    // Starts writing `segments` to `controller` (null: the hub's connected
    // device), a device of `kind`. False (and finished() with the reason)
    // when it cannot start: an update already runs, the image cannot be
    // written to that kind, or that device is not there.
    bool start(DeviceType kind, const QList<FirmwareModel> &segments,
               const std::shared_ptr<GamepadDevice> &controller = nullptr);
    bool isRunning() const { return m_running; }

    // The segment product id written block by block in normal mode, the
    // flash base of the controller's image, and the pauses.
    static constexpr quint32 blockSegmentPid = 0x6009;
    static constexpr quint32 imageBase = 0x40000000;
    static constexpr int openPauseMs = 500;
    static constexpr int infoPauseMs = 100;
    static constexpr int restartPauseMs = 500;

signals:
    // The written fraction, 0 to 1.
    void progressChanged(double fraction);
    void finished(bool success, const QString &message);
    // The bootloader restarts into the new firmware and this page is done.
    void closeRequested();

private:
    std::optional<BlockFirmwarePlan> controllerPlan(const QList<FirmwareModel> &segments) const;
    std::optional<BlockFirmwarePlan> bootPlan(const QList<FirmwareModel> &segments) const;
    std::optional<BlockFirmwarePlan> dockPlan(const QList<FirmwareModel> &segments) const;
    void end(bool success, const QString &message);

    DeviceHub *m_hub = nullptr;
    Scheduler *m_scheduler = nullptr;
    bool m_running = false;
    DeviceType m_kind = DeviceType::None;
    std::unique_ptr<HubCustomLink> m_link;
    std::unique_ptr<BlockFirmwareEngine> m_engine;
    std::unique_ptr<ControllerReceiverUpdate> m_receiver;
};

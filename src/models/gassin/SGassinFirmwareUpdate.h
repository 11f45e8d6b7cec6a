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

// The firmware update of the SGassin controller (running its firmware or in
// its bootloader) and of its receiver, on the block firmware engine over the
// hub's connected device. Every segment of the file is used; a segment whose
// destination address was already chosen is dropped.
//
// - S_Gassin: the boot segments (product id 0x600F), one per destination,
//   block by block at their own positions (each 4096-byte block asked for
//   its CRC first, also the first one, skipped when the device holds it,
//   else erased with 4096 bytes, written and asked again); then the first
//   other segment: 0xC1 (parameters 0x8000), 0.5 s, the image erased whole
//   at 0x40000000 and written there as one stream of 46-byte packets, each
//   acknowledged, then each 4096-byte block of it asked for its CRC once
//   (our read-back; a block that does not read back is erased and written
//   again), 0.1 s, the boot information 0xC4 (boot
//   segment's length and version, the tag, the image's length), the
//   controller's "data updated" command, 0.5 s, restart.
// - S_GassinBoot: the boot segment erased whole and written at its
//   destination address, then the first other segment at 0x40000000, the
//   jump 7 at 0x40000000, 0.5 s, the version area erased (length 0, total
//   32, at 0x01017040), the boot segment's version written there (2) and
//   read back (5: the update fails when it differs), 0.5 s, restart. The
//   bootloader has no CRC query: each packet's acknowledgement is its
//   check.
// - S_GassinReceiver: the last segment through the receiver writer: 0x0C
//   (the controller object's resends stopped), 1.5 s, product id 8, boot
//   information 0xC1, the image without its first upgradeAddr bytes, the
//   closing check over the bytes written (their little-endian words; 1-3
//   bytes after the last whole word do not count).
//
// Every start ends exactly once in finished(): success (the device is known
// to hold the image), a refused image, no answer, a refusal, a block that
// still differs after two rewrites, or the device's removal. Each run starts
// from fresh state. The application's update flag is set from the start to
// the end.
class SGassinFirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    explicit SGassinFirmwareUpdate(DeviceHub *hub, QObject *parent = nullptr);
    ~SGassinFirmwareUpdate() override;

    void setScheduler(Scheduler *scheduler);

    // Splits a firmware file into all its segments (1 to 27 bytes after
    // the last are ignored).
    static std::expected<QList<FirmwareModel>, FirmwareParseError> splitFile(const QByteArray &file);
    // The description of a parse failure, as the update log shows it.
    static QString parseErrorText(const FirmwareParseError &error);

    // Starts writing `segments` to `controller` (null: the hub's connected
    // device), a device of `kind`. False (and finished() with the reason)
    // when it cannot start.
    bool start(DeviceType kind, const QList<FirmwareModel> &segments,
               const std::shared_ptr<GamepadDevice> &controller = nullptr);
    bool isRunning() const { return m_running; }

    static bool servesKind(DeviceType kind);

    static constexpr quint32 bootSegmentPid = 0x600F;
    static constexpr quint32 imageBase = 0x40000000;
    static constexpr quint32 versionWordAddress = 0x01017040;
    static constexpr quint32 versionAreaLength = 32;
    static constexpr quint16 versionReadCommand = 5;
    static constexpr int openPauseMs = 500;
    static constexpr int infoPauseMs = 100;
    static constexpr int restartPauseMs = 500;
    static constexpr int receiverEnterPauseMs = 1500;

signals:
    // The written fraction, 0 to 1.
    void progressChanged(double fraction);
    void finished(bool success, const QString &message);

private:
    std::optional<BlockFirmwarePlan> controllerPlan(const QList<FirmwareModel> &segments) const;
    std::optional<BlockFirmwarePlan> bootPlan(const QList<FirmwareModel> &segments) const;
    void end(bool success, const QString &message);

    DeviceHub *m_hub = nullptr;
    bool m_running = false;
    std::unique_ptr<HubCustomLink> m_link;
    std::unique_ptr<BlockFirmwareEngine> m_engine;
    std::unique_ptr<ControllerReceiverUpdate> m_receiver;
};

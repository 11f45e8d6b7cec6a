#pragma once

#include "update/BlockFirmwareEngine.h"
#include "update/BlockFirmwareFraming.h"
#include "update/BlockFirmwareLink.h"
#include "update/FirmwareSegments.h"

#include "device/DeviceType.h"

#include <QMetaObject>
#include <QPointer>
#include <QSet>

#include <functional>
#include <memory>

class GamepadDevice;
class DeviceHub;

// The Plinket bootloader as the block firmware engine reaches it: packets
// go out as 64-byte reports 05 <header> <payload> on the hub's connected
// controller (the engine resends them itself); the bootloader's replies
// (cmd word 0, the code in the parameters word, the request's offset in
// the header) reach the engine through the hub's PlinketDataManager.
class PlinketBootLink : public BlockFirmwareLink
{
    Q_OBJECT
public:
    explicit PlinketBootLink(DeviceHub *hub = nullptr, QObject *parent = nullptr);
    ~PlinketBootLink() override;

    bool sendPacket(const QByteArray &packet) override;
    // The raw report 81 00 50 that puts the controller into its bootloader.
    bool sendBootRequest();
    // Starts (or stops) listening to the bootloader's replies.
    void listen(bool on);
    // The hub it reaches the controller through.
    DeviceHub *hub() const;
    // Takes `controller` (the one the update was asked for; null: the hub's
    // controller as it is now): every packet of the run goes to it,
    // whichever controller the hub addresses later, and none goes once it
    // has left.
    void bind(const std::shared_ptr<GamepadDevice> &controller = nullptr);
    // The bound controller while it is there.
    std::shared_ptr<GamepadDevice> device() const;

private:
    QPointer<DeviceHub> m_hub;
    std::weak_ptr<GamepadDevice> m_device;
    QMetaObject::Connection m_removed;
};

// The packets of the Plinket bootloader: every header carries the command,
// its length, the CRC-16 of its payload (0 without one), a total length
// and the flash address.
class PlinketBootFraming : public BlockFirmwareFraming
{
public:
    QByteArray packet(const BlockCommand &command) const override;
    bool savesHeaderAndRestarts() const override { return false; }
};

// Updates a Plinket controller or its receiver through its bootloader, on
// the block firmware engine: the boot request, 2.0 s, the product-id check
// (controller only: the id the bootloader names must be a segment's), the
// first segment erased whole and written in packets of at most 46 bytes,
// 0.1 s, the version area erased and the version written; the receiver
// then has its boot information area erased and written; 0.5 s, then the
// restart. Only the first segment is written. Every step but the
// controller's version record and the restart waits for its reply (resent
// by the engine, then failed).
//
// The controller's bootloader never acknowledges the version record and
// the restart is not answered: the controller leaves the bus and comes back
// running the new firmware. Its run therefore ends once it is back: a
// success when it answers the image's version, a failure when it answers
// another one, stays silent, or is not back within returnWaitMs. The update
// flag stays set until then, so that the carousel keeps its entry while the
// controller is away. The run ends exactly once, and clears the update flag
// whichever way it ends.
class PlinketFirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 versionAddress = 0x01017040;
    static constexpr quint32 bootInfoAddress = 0x010170C0;
    // The tag the receiver's bootloader looks for at the start of its boot
    // information record (written most significant byte first).
    static constexpr quint32 bootInfoTag = 0x5AA5A55A;
    static constexpr int bootDelayMs = 2000;
    static constexpr int versionDelayMs = 100;
    static constexpr int restartDelayMs = 500;
    // How long a restarted controller may take to come back.
    static constexpr int returnWaitMs = 15000;

    using Completion = BlockFirmwareEngine::Completion;

    explicit PlinketFirmwareUpdate(DeviceHub *hub = nullptr, QObject *parent = nullptr);
    ~PlinketFirmwareUpdate() override;

    void setScheduler(Scheduler *scheduler)
    {
        m_scheduler = scheduler;
        m_engine.setScheduler(scheduler);
    }
    // The segments of the image; set before a start.
    QList<FirmwareModel> fwArrs;
    // Progress: bytes of the segment written so far.
    std::function<void(quint32 written)> progress;

    // Writes to `controller` (null: the hub's controller as it is now).
    // Refused (false, the completion hears why) while a run goes on, and for
    // an image without a first segment to write or, for the receiver, one
    // too short for its boot information record.
    bool startFirmwareUpdate(Completion completion, const std::shared_ptr<GamepadDevice> &controller = nullptr)
    {
        return start(false, std::move(completion), controller);
    }
    bool startReceiverFirmwareUpdate(Completion completion, const std::shared_ptr<GamepadDevice> &receiver = nullptr)
    {
        return start(true, std::move(completion), receiver);
    }
    bool isUpdating() const { return m_engine.isUpdating() || m_awaitingReturn; }

    // The plan of one run (public for the tests).
    BlockFirmwarePlan plan(bool receiver);
    // The receiver's 12-byte boot information record for `segment`.
    static QByteArray bootInfoRecord(const FirmwareModel &segment);
    // Packets of the steps around the segment.
    static QByteArray bootPacket(quint16 cmd, quint16 len, quint32 totalLen, quint32 offset,
                                 const QByteArray &payload = {});

    // The failure when the controller came back running another version.
    static QString otherVersionText() { return BlockFirmwareEngine::verifyFailedText(); }

private:
    bool start(bool receiver, Completion completion, const std::shared_ptr<GamepadDevice> &controller);
    // After the controller's restart: waits for it to come back under a new
    // id, then reads its version and ends the run with `completion`.
    void awaitReturn(qint32 updatedId, const QSet<qint32> &beside, quint32 imageVersion, Completion completion);
    void readReturnedVersion(const std::shared_ptr<GamepadDevice> &device, quint32 imageVersion);
    void endReturn(bool ok, const QString &message);

    PlinketBootLink m_link;
    BlockFirmwareEngine m_engine;
    Scheduler *m_scheduler = nullptr;
    bool m_awaitingReturn = false;
    quint64 m_returnRun = 0;
    Completion m_returnCompletion;
    QMetaObject::Connection m_returnWatch;
    QMetaObject::Connection m_returnFailure;
};

#pragma once

#include "update/BlockFirmwareEngine.h"
#include "update/HidRequestFirmwareLink.h"

#include <QObject>

#include <memory>

class PlinketProDataManager;

// The block firmware engine's packets reach the PlinketPro (controller or
// receiver, in either mode) through its transport as packet kind 5 (0x5E
// for the screen picture). The
// engine resends on its own, so the transport sends each packet once; a
// reply reaches the engine with its header's command and offset.
class PlinketProFirmwareLink : public HidRequestFirmwareLink
{
    Q_OBJECT
public:
    explicit PlinketProFirmwareLink(PlinketProDataManager *transport = nullptr, quint8 packetKind = 5,
                                    QObject *parent = nullptr);
    // The status a reply carries in its command field when the device
    // refused the command its parameters name.
    static constexpr quint16 refusedStatus = 5;
};

// The PlinketPro's form of the block firmware packets:
// - CRC query 0xC3: length field 47, CRC field 0xFFFF, the block length as
//   total length, the block address as offset, no payload (the device's
//   CRC comes back in payload bytes 0-1);
// - erase 4: total length 4096 whatever the block's length;
// - write 3: total length = the segment's length, offset = the address;
// - restart 7: every other field 0.
// There is no header save.
class PlinketProFirmwareFraming : public BlockFirmwareFraming
{
public:
    bool savesHeaderAndRestarts() const override { return false; }
    QByteArray packet(const BlockCommand &command) const override;
};

// Writes a PlinketPro firmware image: every segment with a header block by
// block at its own address (each block's CRC asked first, skipped when the
// device holds it, else erased, written and asked again; a block still
// differing is rewritten at most twice), then the restart, sent once and
// not awaited. An image without a segment to write fails at once.
class PlinketProFirmwareUpdate : public QObject
{
    Q_OBJECT
public:
    explicit PlinketProFirmwareUpdate(PlinketProDataManager *transport = nullptr, QObject *parent = nullptr);

    static BlockFirmwarePlan plan(const QList<FirmwareModel> &segments);
    static QByteArray restartPacket();

    // Writes `segments` to `controller` (the one the update was asked
    // for), every packet of the run to it; none, or one gone, ends the run
    // at once (deviceLostText).
    bool start(const QList<FirmwareModel> &segments, BlockFirmwareEngine::Completion completion,
               const std::shared_ptr<GamepadDevice> &controller);
    BlockFirmwareEngine &engine() { return m_engine; }
    // A new link, e.g. after the device came back.
    void rebind(PlinketProDataManager *transport = nullptr);

signals:
    void progressChanged(double fraction);

private:
    std::unique_ptr<PlinketProFirmwareLink> m_link;
    BlockFirmwareEngine m_engine;
};

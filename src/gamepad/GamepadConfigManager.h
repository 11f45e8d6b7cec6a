#pragma once

#include "device/ChunkedTransfer.h"

#include "device/GamepadEnums.h"
#include "device/GamepadHeader.h"

#include <QByteArray>
#include <QObject>

#include <expected>
#include <functional>

class ConfigTransferLink;

// The header followed by the payload, unchanged; computes nothing (the
// caller fills the CRC).
QByteArray gamepadPacketBytes(const GamepadHeader &header, QByteArrayView payload);

// The controllers' configuration framing over the chunked engine:
//   read request:  a bare header cmd 2, cmdParams = the platform code,
//                  len = bytes asked for, CRC-16 over the 16 header bytes
//                  (computed with crc 0), totalLen, offset;
//   write packet:  header cmd 1, cmdParams 0, len, CRC-16 over the piece
//                  only, totalLen, offset, then the piece;
//   save command:  header cmd 6, every other field 0.
// Pieces are at most 45 bytes (a full write packet is 61 bytes).
ChunkedTransferFraming controllerConfigFraming(GamepadMode platform);

// Reads the current slot number a controller keeps in its block (the
// 2-byte curSlot at `offset`) through `transfer`, as the block read asks
// for it for the current platform of GamepadManager, every answer exactly
// the bytes asked for. Refused with ChunkedTransfer::busyText() while
// `transfer` runs; ends exactly once in `completion`.
using ControllerSlotResult = std::expected<quint16, QString>;
void readControllerCurrentSlot(ChunkedTransfer &transfer, quint32 offset,
                               std::function<void(const ControllerSlotResult &)> completion);
// The same framed for `platform`: the platform of the controller it is
// asked of.
void readControllerCurrentSlot(ChunkedTransfer &transfer, quint32 offset, GamepadMode platform,
                               std::function<void(const ControllerSlotResult &)> completion);

// Reads the controller's configuration block in pieces of at most 45 bytes,
// each asked for when the previous one arrived. One shared reader; a read
// ends exactly once in its completion: the whole block, or the reason it
// failed (no answer after the device object's resends, an error answer, a
// short answer, no controller). The next read starts again at offset 0.
class GamepadConfigManager : public QObject
{
    Q_OBJECT
public:
    static constexpr int supportSize = 45;
    static constexpr int keyCount = 120;
    static constexpr int CONFIG_SLOT_MAX = 3;
    static constexpr int MAP_KEY_MAX = 22;

    explicit GamepadConfigManager(QObject *parent = nullptr);
    ~GamepadConfigManager() override;
    static GamepadConfigManager &shared();

    // Size of the block to read (the three-slot controller block).
    int totalDataLength = 2348;
    // Every answer must carry exactly the bytes asked for (a longer one
    // fails the read too, not only a shorter one).
    bool exactAnswers = false;
    // Ranges of the block that are not read and arrive as zero bytes.
    QList<std::pair<quint32, quint32>> skippedRanges;

    // Reads totalDataLength bytes for the current platform of GamepadManager.
    void readConfig(ChunkedTransfer::ReadCompletion completion);
    // The same for `platform`: the platform of the controller the read was
    // asked of.
    void readConfig(GamepadMode platform, ChunkedTransfer::ReadCompletion completion);
    bool isReading() const { return m_transfer.isBusy(); }
    // The link to the device; by default the hub's connected controller.
    void setLink(ConfigTransferLink *link);
    ChunkedTransfer &transfer() { return m_transfer; }

private:
    ConfigTransferLink *m_ownLink = nullptr;
    ChunkedTransfer m_transfer;
};

// Writes a serialised configuration block to the controller in pieces of at
// most 45 bytes, one per acknowledgement, then sends the save command once
// and completes when it is acknowledged. A page makes one writer per write.
class GamepadWriteConfigManager : public QObject
{
    Q_OBJECT
public:
    explicit GamepadWriteConfigManager(ConfigTransferLink *link = nullptr, QObject *parent = nullptr);
    ~GamepadWriteConfigManager() override;

    // The completion runs exactly once. With `save` false the save command
    // is left to the caller. An empty block sends nothing and succeeds.
    void write(const QByteArray &data, ChunkedTransfer::WriteCompletion completion, bool save = true);
    bool isWriting() const { return m_transfer.isBusy(); }
    ChunkedTransfer &transfer() { return m_transfer; }

private:
    ChunkedTransfer m_transfer;
};

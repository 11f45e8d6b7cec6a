#pragma once

#include "update/BlockFirmwareEngine.h"
#include "update/BlockFirmwareFraming.h"

#include <optional>

// The block firmware framing of the bootloaders that take flash addresses
// (the Lunden controller in both modes, its dock, the receivers' image
// writer), used with a segment plan:
// - block CRC query: length 12, CRC-16 of the payload, total length 12,
//   offset = the segment's base address; payload: the block's flash address,
//   the block length and the block size (u32 each);
// - erase: total length = the block size for a block, the erased length for
//   an image; offset = the flash address;
// - write: length n (at most 46), CRC-16 of the data, total length = the
//   segment's byte count (or a fixed value the bootloader expects), offset =
//   the flash address of the packet.
// The other commands of such an update are the plan's steps, built with
// packet().
// The CRC query's reply names no block (its header carries the base only),
// so the engine lets a moment pass before the next query.
class AddressedBlockFraming : public BlockFirmwareFraming
{
public:
    explicit AddressedBlockFraming(std::optional<quint32> writeTotalLength = std::nullopt)
        : m_writeTotalLength(writeTotalLength)
    {
    }

    QByteArray packet(const BlockCommand &command) const override;
    bool replyNamesPosition(BlockCommandCode sent) const override { return sent != BlockCommandCode::BlockCrc; }

    // A command packet with the named header fields (the others 0): the
    // length field says `length` (the payload's size when none), the CRC
    // field holds the payload's CRC-16 when it has one.
    static QByteArray packet(quint16 command, const QByteArray &payload = {}, quint32 totalLength = 0,
                             quint32 offset = 0, quint16 params = 0, std::optional<quint16> length = std::nullopt);

    // Blocks of 4096 bytes, packets of 46; an unanswered command is sent
    // again every 1.0 s three times, then the update fails; a block that
    // reads back wrong is rewritten twice.
    static BlockFirmwarePolicy policy();

    // A segment that `opening` prepares and an erase of its whole length at
    // `base` clears, then written block by block from `base`, each block at
    // once (the erase cleared it) and asked for its CRC once written: a
    // packet's acknowledgement is not yet a written block, and one that was
    // acknowledged but not written reads back wrong and is erased and
    // written again.
    static BlockSegmentPlan erasedSegmentInBlocks(qsizetype segment, quint32 base,
                                                  QList<BlockFirmwareStep> opening = {});
    // An image that `opening` prepares, erased whole at `base` and written
    // from there as one stream of packets, then each of its blocks asked
    // for its CRC once (the read-back that shows the device holds it).
    static BlockSegmentPlan erasedImageReadBack(qsizetype segment, quint32 base,
                                                QList<BlockFirmwareStep> opening = {});

private:
    std::optional<quint32> m_writeTotalLength;
};

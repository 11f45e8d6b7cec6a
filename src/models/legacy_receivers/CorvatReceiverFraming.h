#pragma once

#include "update/BlockFirmwareEngine.h"
#include "update/BlockFirmwareFraming.h"

// The Corvat wireless-controller receiver's bootloader: the block firmware
// protocol opened by a product-id query (8) and a boot-information request
// (0xC1), with its own header fields:
// - product id: length 4, total length 4;
// - block CRC: length 12, CRC of the payload, total length 12, offset 0,
//   payload block offset, block length and the block size;
// - erase: total length = the block size (also for a shorter last block),
//   offset = block offset;
// - write: total length = the segment's byte count, offset = the packet's
//   position in the segment;
// - header save: length and total length 8, then 16 bytes: the segment's
//   `desLen` and `version` and 8 zero bytes, CRC over all 16;
// - restart: header only.
// The bootloader may answer the header save with 0xC2.
class CorvatReceiverFraming : public BlockFirmwareFraming
{
public:
    QList<BlockCommandCode> openingCommands() const override;
    QByteArray packet(const BlockCommand &command) const override;
    bool answers(BlockCommandCode sent, quint16 answered) const override;
    // The block CRC query goes out with offset 0, so its reply names no
    // block.
    bool replyNamesPosition(BlockCommandCode sent) const override { return sent != BlockCommandCode::BlockCrc; }

    // Blocks of 4096 bytes, packets of 46, an unanswered command sent again
    // every 1.0 s three times, then the update fails.
    static BlockFirmwarePolicy policy();
};

/*
 * Turns the engine's block commands into packets whose header carries a flash address, and builds
 * the segment plans that go with them. The engine calls packet(command) for its CRC, erase and
 * write commands; the static packet() fills the header for those and for the plans' own steps. The
 * two plan builders differ in who erases: one adds an erase step to the opening, the other leaves
 * it to the engine's image mode.
 */
#include "update/AddressedBlockFraming.h"

#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

QByteArray AddressedBlockFraming::packet(quint16 command, const QByteArray &payload, quint32 totalLength,
                                         quint32 offset, quint16 params, std::optional<quint16> length)
{
    GamepadHeader header;
    header.cmd = command;
    header.cmdParams = params;
    header.len = length.value_or(quint16(payload.size()));
    header.crc16 = payload.isEmpty() ? 0 : GlobalTool::crc16Modbus(payload);
    header.totalLen = totalLength;
    header.offset = offset;
    return header.toBytes() + payload;
}

BlockFirmwarePolicy AddressedBlockFraming::policy()
{
    BlockFirmwarePolicy p;
    p.blockSize = 4096;
    p.packetSize = 46;
    p.resendIntervalMs = 1000;
    p.resendLimit = 3;
    p.blockRewriteLimit = 2;
    p.settleMs = 1;
    return p;
}

BlockSegmentPlan AddressedBlockFraming::erasedSegmentInBlocks(qsizetype segment, quint32 base,
                                                              QList<BlockFirmwareStep> opening)
{
    BlockSegmentPlan entry;
    entry.segment = segment;
    entry.mode = BlockSegmentPlan::Mode::Blocks;
    entry.baseAddress = base;
    entry.erasedWhole = true;
    entry.confirmBlocks = true;
    entry.opening = std::move(opening);
    // The packet is built when the step runs, from the segment the engine passes in, so the erase
    // covers that segment's header length; without a segment or header it is 0.
    entry.opening.append(BlockFirmwareStep::command(BlockCommandCode::Erase, [base](const FirmwareModel *s) {
        return packet(quint16(BlockCommandCode::Erase), {}, s && s->header ? s->header->desLen : 0, base);
    }));
    return entry;
}

BlockSegmentPlan AddressedBlockFraming::erasedImageReadBack(qsizetype segment, quint32 base,
                                                            QList<BlockFirmwareStep> opening)
{
    // The engine's image erase: the whole length at the base.
    BlockSegmentPlan entry;
    entry.segment = segment;
    entry.mode = BlockSegmentPlan::Mode::Image;
    entry.baseAddress = base;
    entry.readBackBlocks = true;
    entry.opening = std::move(opening);
    return entry;
}

QByteArray AddressedBlockFraming::packet(const BlockCommand &command) const
{
    const quint16 code = quint16(command.code);
    switch (command.code) {
    case BlockCommandCode::BlockCrc: {
        ByteWriter payload(12);
        // For the second 4096-byte block of a segment based at 0x10000, the payload names 0x11000
        // while the header offset stays 0x10000.
        payload.u32(command.address);
        payload.u32(command.blockLength);
        payload.u32(command.blockSize);
        return packet(code, payload.result(), 12, command.baseAddress);
    }
    case BlockCommandCode::Erase:
        // A short last block, say 1808 bytes, still asks for a full block's erase.
        return packet(code, {}, command.imageMode ? command.blockLength : command.blockSize, command.address);
    case BlockCommandCode::Write: {
        const quint32 total = m_writeTotalLength.value_or(command.segment ? quint32(command.segment->bytes.size()) : 0);
        return packet(code, command.data, total, command.address);
    }
    default:
        return BlockFirmwareFraming::packet(command);
    }
}

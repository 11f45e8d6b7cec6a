/*
 * Turns the engine's block commands into header-and-payload packets for this bootloader and
 * decides which reply codes answer them. packet() sets just the header fields a command uses, and
 * corvatFramed adds the checksum and joins the two parts.
 */
#include "models/legacy_receivers/CorvatReceiverFraming.h"

#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

namespace {

QByteArray corvatFramed(GamepadHeader header, const QByteArray &payload, bool withCrc)
{
    // The CRC covers the payload alone and must be in the header before the header is turned into
    // bytes.
    if (withCrc)
        header.crc16 = GlobalTool::crc16Modbus(payload);
    return header.toBytes() + payload;
}

} // namespace

QList<BlockCommandCode> CorvatReceiverFraming::openingCommands() const
{
    return {BlockCommandCode::ProductId, BlockCommandCode::BootInfo};
}

BlockFirmwarePolicy CorvatReceiverFraming::policy()
{
    BlockFirmwarePolicy p;
    p.blockSize = 4096;
    p.packetSize = 46;
    p.resendIntervalMs = 1000;
    p.resendLimit = 3;
    return p;
}

QByteArray CorvatReceiverFraming::packet(const BlockCommand &command) const
{
    GamepadHeader header;
    header.cmd = quint16(command.code);
    switch (command.code) {
    case BlockCommandCode::ProductId:
        header.len = 4;
        header.totalLen = 4;
        return corvatFramed(header, {}, false);
    case BlockCommandCode::BlockCrc: {
        ByteWriter payload(12);
        // For a 10000-byte segment the third block gives 8192, 1808 and 4096; the position travels
        // here because the header's offset stays 0.
        payload.u32(command.offset);
        payload.u32(command.blockLength);
        payload.u32(command.blockSize);
        header.len = 12;
        header.totalLen = 12;
        return corvatFramed(header, payload.result(), true);
    }
    case BlockCommandCode::Erase:
        header.totalLen = command.blockSize;
        header.offset = command.offset;
        return corvatFramed(header, {}, false);
    case BlockCommandCode::Write:
        header.len = quint16(command.data.size());
        // A command without a segment still makes a packet, with a total length of 0.
        header.totalLen = command.segment ? quint32(command.segment->bytes.size()) : 0;
        header.offset = command.offset;
        return corvatFramed(header, command.data, true);
    case BlockCommandCode::SaveHeader: {
        std::optional<FIRMWARE_HEADER_T> h;
        if (command.segment)
            h = command.segment->header;
        ByteWriter payload(16);
        // Without a segment or header both values become 0, so the payload keeps its 16 bytes.
        payload.u32(h ? h->desLen : 0);
        payload.u32(h ? h->version : 0);
        payload.u32(0);
        payload.u32(0);
        // The length fields say 8 although 16 bytes follow; the bootloader
        // reads it so.
        header.len = 8;
        header.totalLen = 8;
        return corvatFramed(header, payload.result(), true);
    }
    // The remaining commands, the boot-information request among them, are a bare header holding
    // only the command code.
    default:
        return corvatFramed(header, {}, false);
    }
}

bool CorvatReceiverFraming::answers(BlockCommandCode sent, quint16 answered) const
{
    // This adds a second accepted reply; the usual one still passes through the base class.
    if (sent == BlockCommandCode::SaveHeader && answered == quint16(BlockCommandCode::HeaderSaved))
        return true;
    return BlockFirmwareFraming::answers(sent, answered);
}

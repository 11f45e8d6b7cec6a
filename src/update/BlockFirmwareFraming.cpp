#include "update/BlockFirmwareFraming.h"

#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

QByteArray BlockFirmwareFraming::plainPacket(BlockCommandCode code, quint32 offset, const QByteArray &payload)
{
    GamepadHeader header;
    header.cmd = quint16(code);
    header.len = quint16(payload.size());
    header.crc16 = payload.isEmpty() ? 0 : GlobalTool::crc16Modbus(payload);
    header.offset = offset;
    return header.toBytes() + payload;
}

QByteArray BlockFirmwareFraming::packet(const BlockCommand &command) const
{
    switch (command.code) {
    case BlockCommandCode::BlockCrc: {
        ByteWriter payload(12);
        payload.u32(command.offset);
        payload.u32(command.blockLength);
        payload.u32(0);
        return plainPacket(command.code, command.offset, payload.result());
    }
    case BlockCommandCode::Erase:
        return plainPacket(command.code, command.offset, {});
    case BlockCommandCode::Write:
        return plainPacket(command.code, command.offset, command.data);
    case BlockCommandCode::SaveHeader: {
        ByteWriter payload(4);
        payload.u32(command.segment && command.segment->header ? command.segment->header->version : 0);
        return plainPacket(command.code, 0, payload.result());
    }
    default:
        return plainPacket(command.code, 0, {});
    }
}

quint32 BlockFirmwareFraming::packetOffset(const QByteArray &packet) const
{
    const auto header = GamepadHeader::fromBytes(packet);
    return header ? header->offset : 0;
}

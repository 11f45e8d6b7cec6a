#include "device/GamepadHeader.h"

#include "device/WireRecord.h"
#include "device/GlobalTool.h"

QByteArray GamepadHeader::toBytes() const
{
    return encodeRecord(*this);
}

QByteArray GamepadHeader::commandBytes(quint16 cmd, quint16 cmdParams, quint16 len, quint32 totalLen, quint32 offset)
{
    return GamepadHeader{.cmd = cmd, .cmdParams = cmdParams, .len = len, .totalLen = totalLen, .offset = offset}
        .toBytes();
}

void GamepadHeader::write(ByteWriter &w) const
{
    w.u16(cmd);
    w.u16(cmdParams);
    w.u16(len);
    w.u16(crc16);
    w.u32(totalLen);
    w.u32(offset);
}

GamepadHeader GamepadHeader::read(ByteReader &r)
{
    GamepadHeader h;
    h.cmd = r.u16();
    h.cmdParams = r.u16();
    h.len = r.u16();
    h.crc16 = r.u16();
    h.totalLen = r.u32();
    h.offset = r.u32();
    return h;
}

Decoded<GamepadHeader> GamepadHeader::fromBytes(QByteArrayView bytes)
{
    return decodeRecord<GamepadHeader>(bytes);
}

quint16 GamepadHeader::headerCrc() const
{
    GamepadHeader zeroed = *this;
    zeroed.crc16 = 0;
    return GlobalTool::crc16Modbus(zeroed.toBytes());
}

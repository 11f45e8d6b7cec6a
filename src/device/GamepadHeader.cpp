#include "device/GamepadHeader.h"

#include "device/GlobalTool.h"

QByteArray GamepadHeader::commandBytes(quint16 cmd, quint16 cmdParams, quint16 len, quint32 totalLen, quint32 offset)
{
    return GamepadHeader{.cmd = cmd, .cmdParams = cmdParams, .len = len, .totalLen = totalLen, .offset = offset}
        .toBytes();
}

quint16 GamepadHeader::headerCrc() const
{
    GamepadHeader zeroed = *this;
    zeroed.crc16 = 0;
    return GlobalTool::crc16Modbus(zeroed.toBytes());
}

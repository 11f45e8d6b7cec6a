#pragma once

#include "support/EmulatorRefusals.h"

#include "device/GamepadHeader.h"

#include <QByteArray>

#include <optional>

// Raw requests to emulated keyboards, their boot loaders and receivers, for
// the emulators' refusal tables (sent with RawEmulatorLink).
namespace KeyboardRequests {

// A keyboard packet: `prefix`, the 8-byte header (cmd, params, len, sum,
// offset u32 LE), the bytes, zeros to 64 bytes.
inline QByteArray packet(quint8 cmd, quint8 len, quint8 sum, quint32 offset, const QByteArray &bytes = {},
                         quint8 params = 0, const QByteArray &prefix = QByteArray::fromHex("8104"))
{
    QByteArray p = prefix;
    p.append(char(cmd));
    p.append(char(params));
    p.append(char(len));
    p.append(char(sum));
    for (int i = 0; i < 4; ++i)
        p.append(char((offset >> (8 * i)) & 0xFF));
    p.append(bytes);
    return p.leftJustified(64, '\0');
}

// An update packet: `prefix`, the 16-byte update header and the payload,
// zeros to 64 bytes. `crc` unset: the payload's CRC-16.
inline QByteArray update(const QByteArray &prefix, quint16 cmd, quint32 offset, const QByteArray &payload = {},
                         quint32 total = 0, std::optional<quint16> crc = std::nullopt,
                         std::optional<quint16> len = std::nullopt)
{
    GamepadHeader h;
    h.cmd = cmd;
    h.len = len.value_or(quint16(payload.size()));
    h.crc16 = crc.value_or(payload.isEmpty() ? 0 : GlobalTool::crc16Modbus(payload));
    h.totalLen = total;
    h.offset = offset;
    return (prefix + h.toBytes() + payload).leftJustified(64, '\0');
}

// The block CRC query's payload: the block's address and length, then 0.
inline QByteArray blockCrcQuery(quint32 address, quint32 length)
{
    QByteArray out;
    for (quint32 v : {address, length, quint32(0)})
        for (int i = 0; i < 4; ++i)
            out.append(char((v >> (8 * i)) & 0xFF));
    return out;
}

} // namespace KeyboardRequests

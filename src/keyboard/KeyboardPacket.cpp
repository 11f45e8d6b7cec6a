/*
 * Splits keyboard replies into header and payload, decodes two fixed-layout replies and builds the
 * chunk checksum and big-endian values. Each parser checks the size before it reads and returns
 * nothing for short input.
 */
#include "keyboard/KeyboardPacket.h"

#include "device/GlobalTool.h"

quint8 keyboardChunkSum(QByteArrayView chunk) { return quint8(GlobalTool::crc16Modbus(chunk) & 0xFF); }

QByteArray bigEndian32(quint32 value)
{
    ByteWriter w;
    w.u32be(value);
    return w.result();
}

std::optional<KeyboardReply> KeyboardReply::parse(QByteArrayView report)
{
    if (report.size() < payloadAt)
        return std::nullopt;
    const auto header = PavlinHeader::fromBytes(report.sliced(headerAt, PavlinHeader::size));
    if (!header)
        return std::nullopt;
    KeyboardReply reply;
    reply.header = *header;
    const qsizetype available = report.size() - payloadAt;
    // The length byte is capped by what arrived: with len 60, a 64-byte report yields its 54
    // remaining bytes.
    reply.payload = report.sliced(payloadAt, std::min<qsizetype>(header->len, available)).toByteArray();
    return reply;
}

std::optional<FirmwareInfoReply> parseFirmwareInfoReply(QByteArrayView payload)
{
    if (payload.size() < 13)
        return std::nullopt;
    ByteReader r(payload);
    FirmwareInfoReply out;
    out.version = r.u16();
    out.beta = r.u16();
    out.value4 = r.u32();
    out.value8 = r.u16();
    // Ten bytes are read so far; skipping offsets 10 and 11 puts value12 at offset 12, hence the
    // minimum of 13.
    r.skip(2);
    out.value12 = r.u8();
    return out;
}

std::optional<DeviceVersionReply> parseDeviceVersionReply(QByteArrayView data)
{
    if (data.size() < 6)
        return std::nullopt;
    ByteReader r(data);
    DeviceVersionReply out;
    out.kind = r.u8();
    out.version = r.u16();
    out.beta = r.u16();
    out.last = r.u8();
    return out;
}

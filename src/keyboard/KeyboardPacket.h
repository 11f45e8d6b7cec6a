#pragma once

#include "device/ByteReader.h"
#include "device/PavlinCmd.h"
#include "device/WireRecord.h"

#include <QByteArray>

#include <optional>

// The 8-byte header in front of every keyboard command and, at report
// bytes 2-9, of every keyboard reply:
//   0 cmd u8 | 1 cmdParams u8 | 2 len u8 | 3 sum u8 | 4 offset u32 LE
struct PavlinHeader {
    quint8 cmd = 0;
    quint8 cmdParams = 0;
    quint8 len = 0;
    quint8 sum = 0;
    quint32 offset = 0;

    static constexpr auto fields = std::tuple{Wire::field("cmd", &PavlinHeader::cmd),
                                              Wire::field("cmdParams", &PavlinHeader::cmdParams).at(1),
                                              Wire::field("len", &PavlinHeader::len).at(2),
                                              Wire::field("sum", &PavlinHeader::sum).at(3),
                                              Wire::field("offset", &PavlinHeader::offset).at(4)};
    static constexpr qsizetype size = 8;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(PavlinHeader)
    TALLOWIN_WIRE_DECODE(PavlinHeader)

    static PavlinHeader command(PavlinCmd cmd, quint8 params = 0)
    {
        PavlinHeader h;
        h.cmd = quint8(cmd);
        h.cmdParams = params;
        return h;
    }
};

// The checksum byte of a configuration chunk write: the low byte of the
// chunk's CRC-16/MODBUS.
quint8 keyboardChunkSum(QByteArrayView chunk);

// A 32-bit value as 4 bytes, most significant first.
QByteArray bigEndian32(quint32 value);

// A keyboard input report taken apart: the header at bytes 2-9, the payload
// from byte 10, `len` bytes or fewer when the report ends first.
struct KeyboardReply {
    static constexpr qsizetype headerAt = 2;
    static constexpr qsizetype payloadAt = 10;

    PavlinHeader header;
    QByteArray payload;

    // Nothing for a report of fewer than 10 bytes.
    static std::optional<KeyboardReply> parse(QByteArrayView report);

    // The acknowledgement of `cmd`: cmd 3 naming it in cmdParams.
    bool acknowledges(PavlinCmd cmd) const
    {
        return header.cmd == quint8(PavlinCmd::KEYBOARD_RSP_OK_CMD) && header.cmdParams == quint8(cmd);
    }
    bool isError() const { return header.cmd == quint8(PavlinCmd::KEYBOARD_RSP_ERROR_CMD); }
    // An unasked notice of the paired accessories.
    bool isAccessoryNotice() const { return header.cmd == 0x13 && header.cmdParams == 0; }
};

// Firmware information: from a reply payload of at least 13 bytes.
struct FirmwareInfoReply {
    quint16 version = 0; // hundredths
    quint16 beta = 0;
    quint32 value4 = 0;
    quint16 value8 = 0;
    quint8 value12 = 0;
    friend bool operator==(const FirmwareInfoReply &, const FirmwareInfoReply &) = default;
};
std::optional<FirmwareInfoReply> parseFirmwareInfoReply(QByteArrayView payload);

// Device version: from a reply of at least 6 bytes.
struct DeviceVersionReply {
    quint8 kind = 0;
    quint16 version = 0; // hundredths
    quint16 beta = 0;
    quint8 last = 0;
    friend bool operator==(const DeviceVersionReply &, const DeviceVersionReply &) = default;
};
std::optional<DeviceVersionReply> parseDeviceVersionReply(QByteArrayView data);

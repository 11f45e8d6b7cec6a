#pragma once

#include "device/ByteReader.h"
#include "device/GamepadCustomCommand.h"
#include "device/WireRecord.h"

#include <QByteArray>

// The 16-byte header in front of every controller, receiver, bootloader and
// block-firmware command, and after the two leading bytes of their replies.
// Little-endian, no gaps:
//   0 cmd u16 | 2 cmdParams u16 | 4 len u16 | 6 crc16 u16 |
//   8 totalLen u32 | 12 offset u32
//
// The serialiser computes nothing; each sender fills crc16:
// - packets carrying data: CRC-16/MODBUS of this packet's payload;
// - read requests without payload: headerCrc() (over the 16 bytes with
//   crc16 = 0);
// - plain commands: 0.
struct GamepadHeader {
    quint16 cmd = 0;
    quint16 cmdParams = 0;
    quint16 len = 0;
    quint16 crc16 = 0;
    quint32 totalLen = 0;
    quint32 offset = 0;

    static constexpr auto fields = std::tuple{Wire::field("cmd", &GamepadHeader::cmd),
                                              Wire::field("cmdParams", &GamepadHeader::cmdParams).at(2),
                                              Wire::field("len", &GamepadHeader::len).at(4),
                                              Wire::field("crc16", &GamepadHeader::crc16).at(6),
                                              Wire::field("totalLen", &GamepadHeader::totalLen).at(8),
                                              Wire::field("offset", &GamepadHeader::offset).at(12)};
    static constexpr qsizetype size = 16;
    static_assert(Wire::checkLayout(fields, size));

    // toBytes(): the 16 bytes; fromBytes(): the first 16 bytes, an error
    // when fewer are given.
    TALLOWIN_WIRE_RECORD(GamepadHeader)
    TALLOWIN_WIRE_DECODE(GamepadHeader)

    // The 16 bytes of a header with crc16 0.
    static QByteArray commandBytes(quint16 cmd, quint16 cmdParams = 0, quint16 len = 0, quint32 totalLen = 0,
                                   quint32 offset = 0);

    // CRC-16/MODBUS over this header's 16 bytes with crc16 taken as 0.
    quint16 headerCrc() const;

    // The command of `cmd`, or nothing for a code no command has.
    std::optional<GamepadCustomCommand> command() const { return gamepadCustomCommandFromRaw(cmd); }
};

#pragma once

#include "device/ByteReader.h"
#include "device/GamepadCustomCommand.h"

#include <QByteArray>

class ByteWriter;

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
    static constexpr qsizetype size = 16;

    quint16 cmd = 0;
    quint16 cmdParams = 0;
    quint16 len = 0;
    quint16 crc16 = 0;
    quint32 totalLen = 0;
    quint32 offset = 0;

    QByteArray toBytes() const;
    void write(ByteWriter &w) const;
    // The 16 bytes of a header with crc16 0.
    static QByteArray commandBytes(quint16 cmd, quint16 cmdParams = 0, quint16 len = 0, quint32 totalLen = 0,
                                   quint32 offset = 0);

    // Reads the first 16 bytes; an error when fewer are given.
    static Decoded<GamepadHeader> fromBytes(QByteArrayView bytes);
    static GamepadHeader read(ByteReader &r);

    // CRC-16/MODBUS over this header's 16 bytes with crc16 taken as 0.
    quint16 headerCrc() const;

    // The command of `cmd`, or nothing for a code no command has.
    std::optional<GamepadCustomCommand> command() const { return gamepadCustomCommandFromRaw(cmd); }

    friend bool operator==(const GamepadHeader &, const GamepadHeader &) = default;
};

#pragma once

#include "device/WireRecord.h"

#include <QByteArray>
#include <QList>
#include <array>

// The Orlet controller's and the Orlet joystick's update records and packet
// prefixes.
namespace Orlet {

// The controller keeps the version of its firmware in a small record.
inline constexpr quint32 versionRecordAddress = 0x01017040;
inline constexpr quint32 versionRecordEraseLength = 32;
inline constexpr quint32 versionRecordLength = 4;
// Packets and pauses of the controller's update.
inline constexpr quint32 controllerChunk = 46;
inline constexpr int controllerEnterPauseMs = 3500;
inline constexpr int controllerRecordPauseMs = 100;
inline constexpr int controllerRebootPauseMs = 500;
// The boot loader's product id, when the controller cannot name it.
inline constexpr quint16 controllerProductId = 0x3019;

// The joystick's update packets: an 8-byte prefix, then the payload.
inline constexpr quint32 joystickChunk = 32;
inline constexpr int joystickEnterPauseMs = 1000;

// The joystick's acknowledgement of its first header: 06 00 16 01, then the
// three serial words its identity step starts from.
struct OrletJoySerialAck {
    std::array<quint8, 4> tag{};
    std::array<quint8, 2> reserved{};
    std::array<quint32, 3> serial{};
    std::array<quint8, 2> tail{};

    static constexpr auto fields = std::tuple{Wire::field("tag", &OrletJoySerialAck::tag),
                                              Wire::field("reserved", &OrletJoySerialAck::reserved).at(4),
                                              Wire::field("serial", &OrletJoySerialAck::serial).at(6),
                                              Wire::field("tail", &OrletJoySerialAck::tail).at(18)};
    static constexpr qsizetype size = 20;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(OrletJoySerialAck)
    TALLOWIN_WIRE_DECODE(OrletJoySerialAck)
};

// The joystick's packets, by what they carry.
QByteArray joyFirstHeader(const QByteArray &header28);
QByteArray joySecondHeader(const QByteArray &header28);
QByteArray joyData(const QByteArray &chunk);
QByteArray joyCheck(const QByteArray &identity12);
QByteArray joyCompletion(const QByteArray &identity12);
inline const QByteArray joyAck = QByteArray::fromHex("06001601");
inline const QByteArray joyDone = QByteArray::fromHex("09001604");
inline const QByteArray joyEnterUpdate = QByteArray::fromHex("81050050");

// The identity step: each serial word with the key its own low-order bits
// pick from the joystick's key table; 12 bytes, little-endian.
QByteArray joyIdentity(const std::array<quint32, 3> &serial);

} // namespace Orlet

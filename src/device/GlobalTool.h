#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// Stateless byte helpers shared by every protocol: the CRC-16 of controller
// packets and firmware blocks, little-endian packing, the UTF-16 big-endian
// names that devices store, and the bounded slice the report parsers use.
namespace GlobalTool {

// CRC-16/MODBUS: initial 0xFFFF, reflected polynomial 0xA001, input and
// output reflected, no final XOR. "123456789" gives 0x4B37, no bytes 0xFFFF.
quint16 crc16Modbus(QByteArrayView data);

// Text to UTF-16 big-endian code units: per user-visible character the low
// 16 bits of its first Unicode scalar, high byte first. Exactly two bytes
// per character, no terminator (further scalars of a composed character are
// dropped, scalars above U+FFFF keep their low 16 bits).
QByteArray stringToUTF16BEBytes(const QString &text);

// UTF-16 big-endian code units to text: pairs read high byte first, a
// trailing odd byte ignored, the pair 00 00 ends the text, pairs whose high
// byte is D8..DF (surrogates) skipped, every other pair one character.
QString stringFromUTF16BEBytes(QByteArrayView bytes);

// stringToUTF16BEBytes(), then zero bytes up to `minLength`. A longer result
// is returned whole (see utf16BigEndianField() to fit a field).
QByteArray utf16BigEndianBytes(const QString &text, qsizetype minLength);
// Same as stringFromUTF16BEBytes().
QString utf16BigEndianString(QByteArrayView bytes);

// A name field of exactly `length` bytes: the UTF-16 big-endian units of
// `text` cut after the last character that fits whole, then zeros.
QByteArray utf16BigEndianField(const QString &text, qsizetype length);

// 4 bytes, least significant first.
QByteArray littleEndianBytes(quint32 value);
QByteArray uint32LittleEndianBytes(quint32 value);
// Each value as 4 little-endian bytes, in order (n values give 4n bytes).
QByteArray uint32LittleEndianBytes(const QList<quint32> &values);

// The bytes from `offset` up to min(offset + length, size). An offset
// outside the buffer or a negative offset or length gives no bytes.
QByteArray clampedSubdata(QByteArrayView data, qsizetype offset, qsizetype length);

// The sum of the bytes read as little-endian 32-bit words (a last partial
// word filled with zero bytes), without wrapping; no bytes give 0. Image
// checksums keep its low 32 bits.
quint64 littleEndianWordSum(QByteArrayView data);

} // namespace GlobalTool

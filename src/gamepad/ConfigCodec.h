#pragma once

#include "device/ByteReader.h"
#include "device/ByteWriter.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

// Helpers shared by the field-major configuration codecs: every field of a
// block holds one entry per slot, slot 0 first, and every entry has a fixed
// size, so a field of slot s lies at its base + s * its size.
namespace ConfigCodec {

// The record-valid tag of flag fields.
inline constexpr quint32 kValidTag = 0x20200911;
// Profile names: UTF-16 big-endian code units, zero-filled.
inline constexpr qsizetype kNameSize = 32;

// A profile name field: exactly kNameSize bytes. A longer name is refused
// (the writer fails and the field is written as zeros), never cut into the
// next field.
void writeName(ByteWriter &w, const QByteArray &name);
QByteArray readName(ByteReader &r);

// One array of `count` elements of `size` bytes each; a list of any other
// count is refused (written as zeros, the writer fails).
template <typename T, typename WriteOne>
void writeEach(ByteWriter &w, const QList<T> &items, qsizetype count, qsizetype size, WriteOne writeOne)
{
    w.array(items, count, size, [&](ByteWriter &ww, const T &item) { writeOne(ww, item); });
}

template <typename T, typename ReadOne>
QList<T> readEach(ByteReader &r, qsizetype count, ReadOne readOne)
{
    QList<T> out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i)
        out.append(readOne(r));
    return out;
}

// A field-major field: one fixed-size record per slot (T gives size, write
// and read, as the wire records do).
template <typename T>
void writeSlots(ByteWriter &w, const QList<T> &items, qsizetype slotCount)
{
    writeEach(w, items, slotCount, T::size, [](ByteWriter &ww, const T &item) { item.write(ww); });
}

template <typename T>
QList<T> readSlots(ByteReader &r, qsizetype slotCount)
{
    return readEach<T>(r, slotCount, [](ByteReader &rr) { return T::read(rr); });
}

inline QList<quint32> readU32s(ByteReader &r, qsizetype n)
{
    return readEach<quint32>(r, n, [](ByteReader &rr) { return rr.u32(); });
}
inline void writeU32s(ByteWriter &w, const QList<quint32> &v, qsizetype n)
{
    writeEach(w, v, n, 4, [](ByteWriter &ww, quint32 x) { ww.u32(x); });
}

// Checks that `position` is where a field should start (the layout tables
// give every base); a mismatch means a sub-record has the wrong size.
void expectOffset(ByteWriter &w, qsizetype base, const char *field);
void expectOffset(ByteReader &r, qsizetype base, const char *field);

// Decodes a whole block: `decode` reads the fields; the bytes must be at
// least `size` long. Bytes beyond the block are ignored.
template <typename T>
Decoded<T> decodeBlock(QByteArrayView bytes, qsizetype size, const std::function<T(ByteReader &)> &decode)
{
    if (bytes.size() < size)
        return std::unexpected(QStringLiteral("configuration block of %1 bytes where %2 are required")
                                   .arg(bytes.size())
                                   .arg(size));
    ByteReader r(bytes.first(size));
    T value = decode(r);
    return r.result(std::move(value));
}

// Encodes a whole block of exactly `size` bytes, or the first refusal.
Decoded<QByteArray> encodeBlock(qsizetype size, const std::function<void(ByteWriter &)> &encode);

} // namespace ConfigCodec

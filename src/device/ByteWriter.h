#pragma once

#include "device/ByteReader.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <iterator>

// Little-endian writer for wire records and packets (big-endian where the
// method name ends in "be").
//
// Two forms:
// - ByteWriter(size): a record of a fixed size. result() is always exactly
//   `size` bytes: what was written, then zeros. A write that would run past
//   the end is refused and makes the writer fail.
// - ByteWriter(): a growing buffer (packets, headers followed by payload).
//
// Refused writes (an array of the wrong count, a write past the record's
// end) keep every later field at its place: an array of the wrong count is
// written as zeros of its full size. The first failure is kept in error();
// finish() hands it out.
class ByteWriter
{
public:
    ByteWriter() = default;
    explicit ByteWriter(qsizetype recordSize);

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }
    // Bytes written so far (the next field's offset).
    qsizetype position() const { return m_buffer.size(); }

    void u8(quint8 v) { writeInt(v, 1, false); }
    void u16(quint16 v) { writeInt(v, 2, false); }
    void u32(quint32 v) { writeInt(v, 4, false); }
    void i8(qint8 v) { writeInt(quint8(v), 1, false); }
    void i16(qint16 v) { writeInt(quint16(v), 2, false); }
    void i32(qint32 v) { writeInt(quint32(v), 4, false); }
    void u16be(quint16 v) { writeInt(v, 2, true); }
    void u32be(quint32 v) { writeInt(v, 4, true); }
    // IEEE-754 single precision, little-endian.
    void f32(float v);

    // The bytes as they are.
    void bytes(QByteArrayView data);
    // A field of exactly `length` bytes: `data` cut to it, or followed by
    // zeros up to it.
    void fixedBytes(QByteArrayView data, qsizetype length);
    // A name field of exactly `length` bytes in UTF-16 big-endian form, two
    // bytes per character, zero-filled; a name that does not fit is cut after
    // its last whole character.
    void utf16beField(const QString &text, qsizetype length);
    void zeros(qsizetype n);

    // An array that must hold exactly `count` elements of `elementSize`
    // bytes each; `writeOne(writer, element)` writes one element. With any
    // other count nothing of it is written but `count * elementSize` zero
    // bytes, and the writer fails.
    template <typename Container, typename WriteOne>
    void array(const Container &items, qsizetype count, qsizetype elementSize, WriteOne writeOne)
    {
        const auto have = qsizetype(std::size(items));
        if (have != count) {
            fail(QStringLiteral("array of %1 element(s) where %2 are required at offset %3")
                     .arg(have)
                     .arg(count)
                     .arg(position()));
            zeros(count * elementSize);
            return;
        }
        for (const auto &item : items)
            writeOne(*this, item);
    }

    void fail(const QString &reason);

    // The bytes: for a fixed record exactly its size (zero-filled), for a
    // growing buffer what was written.
    QByteArray result() const;
    // result() when every write was accepted, else the first error.
    Decoded<QByteArray> finish() const;

private:
    bool room(qsizetype n);
    void writeInt(quint64 v, int width, bool bigEndian);

    QByteArray m_buffer;
    qsizetype m_recordSize = -1; // -1: growing buffer
    QString m_error;
};

#pragma once

#include "device/ByteReader.h"
#include "device/ByteWriter.h"

// The two ends every fixed-size wire record shares. A record type R gives
//   static constexpr qsizetype size;
//   void write(ByteWriter &) const;      // its fields in wire order
//   static R read(ByteReader &);         // the same fields back
// and gets its whole-record form from these: encodeRecord() always returns
// exactly R::size bytes; decodeRecord() reads the first R::size bytes and
// gives an error for shorter input.
template <typename R>
QByteArray encodeRecord(const R &record)
{
    ByteWriter w(R::size);
    record.write(w);
    Q_ASSERT_X(w.ok() && w.position() == R::size, "encodeRecord", qPrintable(w.error()));
    return w.result();
}

template <typename R>
Decoded<R> decodeRecord(QByteArrayView bytes)
{
    ByteReader r(bytes);
    R record = R::read(r);
    return r.result(std::move(record));
}

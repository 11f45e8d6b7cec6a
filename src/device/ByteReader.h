#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <expected>

// Result of decoding a record: the value, or a text saying what was wrong
// with the input (where it ended, which field did not fit).
template <typename T>
using Decoded = std::expected<T, QString>;

// Bounds-checked reader over a byte buffer. Integers are little-endian
// unless the method name ends in "be".
//
// A read that does not fit in the remaining bytes fails: the reader records
// the first failure (ok() turns false, error() says which read at which
// offset) and every later read returns zero or empty without touching the
// buffer. A decoder therefore reads all its fields in order and checks ok()
// once at the end (or hands its value to result()).
//
// The reader does not own the bytes: the buffer must outlive it.
class ByteReader
{
public:
    explicit ByteReader(QByteArrayView data) : m_data(data) {}

    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

    qsizetype size() const { return m_data.size(); }
    qsizetype position() const { return m_pos; }
    qsizetype remaining() const { return ok() ? m_data.size() - m_pos : 0; }
    bool atEnd() const { return remaining() == 0; }

    quint8 u8();
    quint16 u16();
    quint32 u32();
    qint8 i8();
    qint16 i16();
    qint32 i32();
    quint16 u16be();
    quint32 u32be();
    // IEEE-754 single precision, little-endian.
    float f32();
    // The next n bytes (n >= 0); empty on failure.
    QByteArray bytes(qsizetype n);
    void skip(qsizetype n);
    // Moves to an absolute position inside the buffer (the end included).
    void seek(qsizetype position);

    // Makes the reader fail with a reason of the decoder's own (a bad tag, a
    // count out of range). The first failure is kept.
    void fail(const QString &reason);

    // The decoded value when every read succeeded, else the first error.
    template <typename T>
    Decoded<T> result(T value) const
    {
        if (!ok())
            return std::unexpected(m_error);
        return value;
    }

private:
    // True and advances when n bytes are left; otherwise records the failure.
    bool take(qsizetype n, const char *what);
    quint64 readInt(int width, bool bigEndian, const char *what);

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    QString m_error;
};

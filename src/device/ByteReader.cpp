/*
 * Decodes fields from a byte view by moving one position forward. Reads and skips pass through
 * take(), which checks the length and advances; after a failure the position stays where it was.
 * Integers are assembled byte by byte, so the result does not depend on the host's byte order.
 */
#include "device/ByteReader.h"

#include <bit>

bool ByteReader::take(qsizetype n, const char *what)
{
    if (!ok())
        return false;
    if (n < 0) {
        fail(QStringLiteral("%1: negative length %2 at offset %3").arg(QLatin1String(what)).arg(n).arg(m_pos));
        return false;
    }
    // Compares with what is left instead of adding n to the position, which could overflow for a
    // huge n.
    if (n > m_data.size() - m_pos) {
        fail(QStringLiteral("%1: needs %2 byte(s) at offset %3, only %4 left")
                 .arg(QLatin1String(what))
                 .arg(n)
                 .arg(m_pos)
                 .arg(m_data.size() - m_pos));
        return false;
    }
    m_pos += n;
    return true;
}

quint64 ByteReader::readInt(int width, bool bigEndian, const char *what)
{
    if (!take(width, what))
        return 0;
    quint64 value = 0;
    // take() has already moved past the field, so its first byte lies width bytes back.
    const qsizetype start = m_pos - width;
    for (int i = 0; i < width; ++i) {
        const quint64 byte = quint8(m_data[start + i]);
        // The bytes 12 34 give 0x1234 in big-endian order and 0x3412 in little-endian order.
        value |= byte << (8 * (bigEndian ? width - 1 - i : i));
    }
    return value;
}

quint8 ByteReader::u8() { return quint8(readInt(1, false, "u8")); }
quint16 ByteReader::u16() { return quint16(readInt(2, false, "u16")); }
quint32 ByteReader::u32() { return quint32(readInt(4, false, "u32")); }
qint8 ByteReader::i8() { return qint8(quint8(readInt(1, false, "i8"))); }
qint16 ByteReader::i16() { return qint16(quint16(readInt(2, false, "i16"))); }
qint32 ByteReader::i32() { return qint32(quint32(readInt(4, false, "i32"))); }
quint16 ByteReader::u16be() { return quint16(readInt(2, true, "u16be")); }
quint32 ByteReader::u32be() { return quint32(readInt(4, true, "u32be")); }

float ByteReader::f32()
{
    return std::bit_cast<float>(quint32(readInt(4, false, "f32")));
}

QByteArray ByteReader::bytes(qsizetype n)
{
    if (!take(n, "bytes"))
        return {};
    return m_data.sliced(m_pos - n, n).toByteArray();
}

void ByteReader::skip(qsizetype n)
{
    take(n, "skip");
}

void ByteReader::seek(qsizetype position)
{
    if (!ok())
        return;
    if (position < 0 || position > m_data.size()) {
        fail(QStringLiteral("seek: offset %1 outside %2 byte(s)").arg(position).arg(m_data.size()));
        return;
    }
    m_pos = position;
}

void ByteReader::fail(const QString &reason)
{
    // An empty text would read as success in ok(), so it is replaced.
    if (m_error.isEmpty())
        m_error = reason.isEmpty() ? QStringLiteral("decode failed") : reason;
}

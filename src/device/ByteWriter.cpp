/*
 * Builds records and packets by appending to one buffer, whose length is the next field's offset.
 * Writes ask room() first, and a refused one adds nothing. Unlike the reader, the writer goes on
 * after a failure: a later write that fits is still accepted, and finish() reports the first
 * error.
 */
#include "device/ByteWriter.h"

#include "device/GlobalTool.h"

#include <bit>

// A negative size becomes 0, because a negative m_recordSize marks a growing buffer.
ByteWriter::ByteWriter(qsizetype recordSize) : m_recordSize(qMax<qsizetype>(0, recordSize))
{
    m_buffer.reserve(m_recordSize);
}

bool ByteWriter::room(qsizetype n)
{
    if (n < 0) {
        fail(QStringLiteral("negative length %1 at offset %2").arg(n).arg(position()));
        return false;
    }
    // With 8 of 10 bytes written, a 4-byte field is refused but a following 2-byte field fits.
    if (m_recordSize >= 0 && n > m_recordSize - m_buffer.size()) {
        fail(QStringLiteral("%1 byte(s) at offset %2 run past the %3-byte record")
                 .arg(n)
                 .arg(position())
                 .arg(m_recordSize));
        return false;
    }
    return true;
}

void ByteWriter::writeInt(quint64 v, int width, bool bigEndian)
{
    if (!room(width))
        return;
    for (int i = 0; i < width; ++i)
        m_buffer.append(char((v >> (8 * (bigEndian ? width - 1 - i : i))) & 0xFF));
}

void ByteWriter::f32(float v)
{
    writeInt(std::bit_cast<quint32>(v), 4, false);
}

void ByteWriter::bytes(QByteArrayView data)
{
    if (room(data.size()))
        m_buffer.append(data);
}

void ByteWriter::fixedBytes(QByteArrayView data, qsizetype length)
{
    if (!room(length))
        return;
    // Three bytes in a field of five are followed by two zeros; seven bytes are cut to five.
    const qsizetype used = qMin(data.size(), length);
    m_buffer.append(data.first(used));
    m_buffer.append(length - used, '\0');
}

void ByteWriter::utf16beField(const QString &text, qsizetype length)
{
    fixedBytes(GlobalTool::utf16BigEndianField(text, length), length);
}

void ByteWriter::zeros(qsizetype n)
{
    if (room(n))
        m_buffer.append(n, '\0');
}

void ByteWriter::fail(const QString &reason)
{
    if (m_error.isEmpty())
        m_error = reason.isEmpty() ? QStringLiteral("encode failed") : reason;
}

QByteArray ByteWriter::result() const
{
    if (m_recordSize < 0)
        return m_buffer;
    // Pads a copy, so the writer's own position does not move and writing can continue.
    QByteArray out = m_buffer;
    out.append(m_recordSize - out.size(), '\0');
    return out;
}

Decoded<QByteArray> ByteWriter::finish() const
{
    if (!ok())
        return std::unexpected(m_error);
    return result();
}

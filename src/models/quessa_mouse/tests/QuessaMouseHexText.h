#pragma once

#include <QByteArray>

// Intel HEX text as a firmware tool writes it: a linear address record,
// `image` at `address` 16 bytes a record, each record with its checksum,
// and the end record.
inline QByteArray quessaHexRecord(quint8 type, quint16 address, const QByteArray &data)
{
    QByteArray rec;
    rec.append(char(data.size()));
    rec.append(char(address >> 8));
    rec.append(char(address & 0xFF));
    rec.append(char(type));
    rec += data;
    quint8 sum = 0;
    for (char c : rec)
        sum = quint8(sum + quint8(c));
    rec.append(char(quint8(0x100 - sum)));
    return ":" + rec.toHex().toUpper() + "\r\n";
}

inline QByteArray quessaHexText(const QByteArray &image, quint32 address)
{
    QByteArray out = quessaHexRecord(0x04, 0, QByteArray::fromHex(QByteArray::number(address >> 16, 16).rightJustified(4, '0')));
    for (qsizetype i = 0; i < image.size(); i += 16)
        out += quessaHexRecord(0x00, quint16((address & 0xFFFF) + i), image.mid(i, 16));
    return out + quessaHexRecord(0x01, 0, {});
}

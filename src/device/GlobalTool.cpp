#include "device/GlobalTool.h"

#include <QTextBoundaryFinder>

#include <array>

namespace GlobalTool {

namespace {

// CRC-16/MODBUS by table, eight bytes per step ("slicing by eight"): entry
// i of table 0 is the register change that the eight reflected-polynomial
// steps make for a low byte of i; table k is that change followed by k zero
// bytes.
using Crc16Tables = std::array<std::array<quint16, 256>, 8>;

constexpr Crc16Tables makeCrc16Tables()
{
    Crc16Tables t{};
    for (unsigned i = 0; i < 256; ++i) {
        quint16 crc = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = quint16((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
        t[0][i] = crc;
    }
    for (std::size_t k = 1; k < t.size(); ++k)
        for (unsigned i = 0; i < 256; ++i)
            t[k][i] = quint16((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}

constexpr Crc16Tables kCrc16 = makeCrc16Tables();
static_assert(kCrc16[0][1] == 0xC0C1 && kCrc16[0][255] == 0x4040);

} // namespace

quint16 crc16Modbus(QByteArrayView data)
{
    const auto *p = reinterpret_cast<const quint8 *>(data.data());
    qsizetype n = data.size();
    quint16 crc = 0xFFFF;
    for (; n >= 8; n -= 8, p += 8) {
        const quint16 x = quint16(crc ^ (p[0] | (p[1] << 8)));
        crc = quint16(kCrc16[7][x & 0xFF] ^ kCrc16[6][x >> 8] ^ kCrc16[5][p[2]] ^ kCrc16[4][p[3]]
                      ^ kCrc16[3][p[4]] ^ kCrc16[2][p[5]] ^ kCrc16[1][p[6]] ^ kCrc16[0][p[7]]);
    }
    for (; n > 0; --n, ++p)
        crc = quint16((crc >> 8) ^ kCrc16[0][(crc ^ *p) & 0xFF]);
    return crc;
}

QByteArray stringToUTF16BEBytes(const QString &text)
{
    QByteArray out;
    out.reserve(text.size() * 2);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    while (start < text.size()) {
        qsizetype end = finder.toNextBoundary();
        if (end <= start)
            end = text.size();
        // The first scalar of the character, low 16 bits only.
        char16_t unit = text.at(start).unicode();
        if (QChar::isHighSurrogate(unit) && start + 1 < end && text.at(start + 1).isLowSurrogate())
            unit = char16_t(QChar::surrogateToUcs4(text.at(start), text.at(start + 1)) & 0xFFFF);
        out.append(char(unit >> 8));
        out.append(char(unit & 0xFF));
        start = end;
    }
    return out;
}

QString stringFromUTF16BEBytes(QByteArrayView bytes)
{
    QString text;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        const quint8 high = quint8(bytes[i]);
        const quint8 low = quint8(bytes[i + 1]);
        if (high == 0 && low == 0)
            break;
        if (high >= 0xD8 && high <= 0xDF)
            continue;
        text.append(QChar(char16_t((high << 8) | low)));
    }
    return text;
}

QByteArray utf16BigEndianBytes(const QString &text, qsizetype minLength)
{
    QByteArray out = stringToUTF16BEBytes(text);
    if (out.size() < minLength)
        out.append(minLength - out.size(), '\0');
    return out;
}

QString utf16BigEndianString(QByteArrayView bytes)
{
    return stringFromUTF16BEBytes(bytes);
}

QByteArray utf16BigEndianField(const QString &text, qsizetype length)
{
    if (length <= 0)
        return {};
    QByteArray out = stringToUTF16BEBytes(text);
    // Every character is two bytes: cutting at an even length never splits one.
    const qsizetype whole = length - length % 2;
    if (out.size() > whole)
        out.truncate(whole);
    out.append(length - out.size(), '\0');
    return out;
}

QByteArray littleEndianBytes(quint32 value)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((value >> (8 * i)) & 0xFF);
    return out;
}

QByteArray uint32LittleEndianBytes(quint32 value)
{
    return littleEndianBytes(value);
}

QByteArray uint32LittleEndianBytes(const QList<quint32> &values)
{
    QByteArray out;
    out.reserve(values.size() * 4);
    for (quint32 v : values)
        out.append(littleEndianBytes(v));
    return out;
}

QByteArray clampedSubdata(QByteArrayView data, qsizetype offset, qsizetype length)
{
    if (offset < 0 || length <= 0 || offset >= data.size())
        return {};
    const qsizetype end = length > data.size() - offset ? data.size() : offset + length;
    return data.sliced(offset, end - offset).toByteArray();
}

quint64 littleEndianWordSum(QByteArrayView data)
{
    quint64 sum = 0;
    for (qsizetype i = 0; i < data.size(); i += 4) {
        quint32 word = 0;
        for (qsizetype k = 0; k < 4 && i + k < data.size(); ++k)
            word |= quint32(quint8(data[i + k])) << (8 * k);
        sum += word;
    }
    return sum;
}

} // namespace GlobalTool

#include "device/GlobalTool.h"

#include <QTextBoundaryFinder>

#include <array>

namespace GlobalTool {

namespace {

// CRC-16/MODBUS one byte at a time: entry i is the register change that the
// eight reflected-polynomial steps make for a low byte of i.
constexpr std::array<quint16, 256> makeCrc16Table()
{
    std::array<quint16, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        quint16 crc = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = quint16((crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1);
        table[i] = crc;
    }
    return table;
}

constexpr std::array<quint16, 256> kCrc16Table = makeCrc16Table();
static_assert(kCrc16Table[1] == 0xC0C1 && kCrc16Table[255] == 0x4040);

} // namespace

quint16 crc16Modbus(QByteArrayView data)
{
    quint16 crc = 0xFFFF;
    for (const char c : data)
        crc = quint16((crc >> 8) ^ kCrc16Table[(crc ^ quint8(c)) & 0xFF]);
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

} // namespace GlobalTool

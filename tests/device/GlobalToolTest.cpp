#include "device/GlobalTool.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace GlobalTool;

TEST(GlobalTool, Crc16Modbus)
{
    struct Case {
        QByteArray data;
        quint16 crc;
    };
    const std::vector<Case> cases = {
        {QByteArray("123456789"), 0x4B37},
        {QByteArray(), 0xFFFF},
        {QByteArray("abc"), 0x5749},
        {hexBytes("00"), 0x40BF},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.data.toHex().constData());
        EXPECT_EQ(crc16Modbus(c.data), c.crc);
    }
}

// The table against the register stepped bit by bit: every single byte,
// every length up to 64 (each remainder of the eight-byte steps) and runs up
// to a firmware block and a little past, from a non-trivial seed.
TEST(GlobalTool, Crc16ModbusMatchesTheBitwiseRegister)
{
    const auto bitwise = [](const QByteArray &data) {
        quint16 crc = 0xFFFF;
        for (const char c : data) {
            quint8 byte = quint8(c);
            for (int bit = 0; bit < 8; ++bit) {
                crc = quint16(((crc ^ byte) & 1 ? 0xA001 : 0) ^ (crc >> 1));
                byte >>= 1;
            }
        }
        return crc;
    };
    for (int b = 0; b < 256; ++b)
        EXPECT_EQ(crc16Modbus(QByteArray(1, char(b))), bitwise(QByteArray(1, char(b)))) << b;
    QByteArray data;
    quint32 x = 0x12345678;
    for (int n = 0; n <= 4100; ++n) {
        if (n <= 64 || n % 97 == 0 || n == 4096)
            EXPECT_EQ(crc16Modbus(data), bitwise(data)) << n;
        x = x * 1664525u + 1013904223u;
        data.append(char(x >> 24));
    }
}

TEST(GlobalTool, Utf16BigEndianWriting)
{
    struct Case {
        const char *name;
        QString text;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"latin and CJK", QString::fromUtf8("A中"), hexBytes("00 41 4E 2D")},
        {"empty", QString(), QByteArray()},
        {"scalar above U+FFFF keeps low 16 bits", QString::fromUtf8("\xF0\x9F\x98\x80"), hexBytes("F6 00")},
        {"combining mark dropped", QString::fromUtf8("e\xCC\x81x"), hexBytes("00 65 00 78")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stringToUTF16BEBytes(c.text), c.bytes);
    }
}

TEST(GlobalTool, Utf16BigEndianWithMinimumLength)
{
    EXPECT_EQ(utf16BigEndianBytes(QStringLiteral("AB"), 6), hexBytes("00 41 00 42 00 00"));
    QByteArray empty = utf16BigEndianBytes(QString::fromUtf8("空"), 32);
    EXPECT_EQ(empty.size(), 32);
    EXPECT_EQ(empty.left(2), hexBytes("7A 7A"));
    EXPECT_EQ(empty.mid(2), QByteArray(30, '\0'));
    // Longer than the minimum: returned whole.
    EXPECT_EQ(utf16BigEndianBytes(QString(20, QLatin1Char('x')), 32).size(), 40);
    // Fitted to a field instead: cut to the field.
    EXPECT_EQ(utf16BigEndianField(QString(20, QLatin1Char('x')), 32).size(), 32);
}

TEST(GlobalTool, Utf16BigEndianReading)
{
    struct Case {
        const char *name;
        QByteArray bytes;
        QString text;
    };
    const std::vector<Case> cases = {
        {"stops at 00 00", hexBytes("00 41 00 42 00 00 00 43"), QStringLiteral("AB")},
        {"CJK", hexBytes("4E 2D"), QString::fromUtf8("中")},
        {"surrogates skipped", hexBytes("D8 3D DE 00"), QString()},
        {"surrogate between letters", hexBytes("00 41 D8 3D 00 42"), QStringLiteral("AB")},
        {"odd trailing byte ignored", hexBytes("00 41 00"), QStringLiteral("A")},
        {"single byte", hexBytes("41"), QString()},
        {"leading end mark", hexBytes("00 00 00 41"), QString()},
        {"low zero is not an end mark", hexBytes("41 00"), QString(QChar(0x4100))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(stringFromUTF16BEBytes(c.bytes), c.text);
        EXPECT_EQ(utf16BigEndianString(c.bytes), c.text);
    }
}

TEST(GlobalTool, LittleEndianPacking)
{
    EXPECT_EQ(uint32LittleEndianBytes(QList<quint32>{1, 258}), hexBytes("01 00 00 00 02 01 00 00"));
    EXPECT_EQ(uint32LittleEndianBytes(QList<quint32>{}), QByteArray());
    EXPECT_EQ(uint32LittleEndianBytes(0x20200911u), hexBytes("11 09 20 20"));
    EXPECT_EQ(littleEndianBytes(0xFFFFFFFFu), hexBytes("FF FF FF FF"));
}

TEST(GlobalTool, ClampedSubdata)
{
    const QByteArray report(64, '\x5A');
    struct Case {
        const char *name;
        qsizetype offset;
        qsizetype length;
        qsizetype size;
    };
    const std::vector<Case> cases = {
        {"payload of a report", 18, 100, 46},
        {"inside", 2, 16, 16},
        {"to the end exactly", 60, 4, 4},
        {"offset at the end", 64, 4, 0},
        {"offset past the end", 80, 4, 0},
        {"negative offset", -1, 4, 0},
        {"negative length", 2, -4, 0},
        {"zero length", 2, 0, 0},
        {"huge length", 1, std::numeric_limits<qsizetype>::max(), 63},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(clampedSubdata(report, c.offset, c.length).size(), c.size);
    }
    EXPECT_EQ(clampedSubdata(hexBytes("01 02 03 04"), 1, 2), hexBytes("02 03"));
}

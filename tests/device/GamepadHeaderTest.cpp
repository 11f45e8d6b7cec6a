#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

TEST(GamepadHeader, SerialisesFieldByFieldLittleEndian)
{
    struct Case {
        const char *name;
        GamepadHeader header;
        QByteArray bytes;
    };
    const std::vector<Case> cases = {
        {"all zero", {}, QByteArray(16, '\0')},
        {"macro read", {0x0102, 3, 45, 0x1234, 2348, 90}, hexBytes("02 01 03 00 2D 00 34 12 2C 09 00 00 5A 00 00 00")},
        {"write", {0x0001, 0, 45, 0x1234, 2348, 0}, hexBytes("01 00 00 00 2D 00 34 12 2C 09 00 00 00 00 00 00")},
        {"device address offset", {0, 0, 0, 0, 2348, 0x01017040}, hexBytes("00 00 00 00 00 00 00 00 2C 09 00 00 40 70 01 01")},
        {"crc left alone", {0x0007, 0, 8, 0, 8, 0}, hexBytes("07 00 00 00 08 00 00 00 08 00 00 00 00 00 00 00")},
        {"full widths", {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFFFFFF, 0xFFFFFFFF}, QByteArray(16, '\xFF')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.header.toBytes(), c.bytes);
        const auto back = GamepadHeader::fromBytes(c.bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, c.header);
    }
}

TEST(GamepadHeader, DecodingNeedsSixteenBytes)
{
    EXPECT_FALSE(GamepadHeader::fromBytes(QByteArray(15, '\0')).has_value());
    EXPECT_FALSE(GamepadHeader::fromBytes(QByteArray()).has_value());
    // Bytes after the header (the payload) are not the header's.
    const auto h = GamepadHeader::fromBytes(hexBytes("04 00 01 00 00 00 00 00 00 00 00 00 00 00 00 00 AA BB"));
    ASSERT_TRUE(h.has_value());
    EXPECT_EQ(h->command(), GamepadCustomCommand::customRspOkCmd);
    EXPECT_EQ(h->cmdParams, 1);
}

TEST(GamepadHeader, HeaderCrcCoversTheHeaderWithCrcZero)
{
    GamepadHeader read{rawValue(GamepadCustomCommand::customReadDataCmd), 3, 45, 0, 2348, 90};
    const quint16 crc = read.headerCrc();
    EXPECT_EQ(crc, GlobalTool::crc16Modbus(read.toBytes()));
    read.crc16 = crc;
    EXPECT_EQ(read.headerCrc(), crc); // the stored value does not feed back
    EXPECT_EQ(read.toBytes().mid(6, 2), GlobalTool::littleEndianBytes(crc).left(2));
}

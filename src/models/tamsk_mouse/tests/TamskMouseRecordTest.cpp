/*
 * Pins the 140-byte block and the JSON form of STamskMouseStruct against hand-written bytes.
 * Records are built in memory, turned into a block by toBytes, and compared slice by slice;
 * fieldBytes and offsetOf must agree with the same layout. Two tests then go the other way,
 * through fromBytes and fromJson, to show that a record survives the trip and that incomplete
 * input is refused.
 */
#include "models/tamsk_mouse/TamskMouseRecords.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

TEST(TamskMouseRecord, DefaultBlockVector)
{
    const QByteArray b = STamskMouseStruct::defaultConfig().toBytes();
    ASSERT_EQ(b.size(), 140);
    EXPECT_EQ(b.left(4), hex("02092020"));
    EXPECT_EQ(b.mid(4, 32), QByteArray(32, '\0'));
    EXPECT_EQ(b.mid(36, 2), hex("0100"));
    // DPI entries take five bytes: a flag, then two little-endian 16-bit values, so 20 03 is
    // 0x0320, or 800. The sixth entry starts at 38 + 5 * 5 = 63 and holds 6400 twice.
    EXPECT_EQ(b.mid(38, 5), hex("0120032003"));
    EXPECT_EQ(b.mid(63, 5), hex("0100190019"));
    EXPECT_EQ(b.mid(68, 4), hex("0001f401"));
    EXPECT_EQ(b.mid(80), QByteArray(60, '\0'));
}

// Short lists and names are zero-filled; the pieces land where the table
// says.
TEST(TamskMouseRecord, FieldVectors)
{
    STamskMouseStruct r;
    r.profileName = hex("414243");
    r.dpiConfig = {};
    r.dpiConfig[0] = {1, 400, 400};
    r.dpiConfig[1] = {1, 800, 800};
    r.keyboardMappings = {};
    r.keyboardMappings[0] = {1, 2, 3};
    r.pollrate = 1000;
    const QByteArray b = r.toBytes();
    ASSERT_EQ(b.size(), 140);
    EXPECT_EQ(b.mid(4, 32), hex("414243") + QByteArray(29, '\0'));
    EXPECT_EQ(b.mid(38, 30), hex("01900190010120032003") + QByteArray(20, '\0'));
    EXPECT_EQ(b.mid(70, 2), hex("e803"));
    // Each mapping is three little-endian 32-bit numbers, 12 bytes, so five of them fill the 60
    // bytes.
    EXPECT_EQ(b.mid(80, 60), hex("010000000200000003000000") + QByteArray(48, '\0'));
    EXPECT_EQ(r.fieldBytes(STamskMouseStruct::Field::pollrate), hex("e803"));
    EXPECT_EQ(STamskMouseStruct::offsetOf(STamskMouseStruct::Field::keyboardMappings), 80);
    EXPECT_EQ(r.fieldBytes(STamskMouseStruct::Field::keyboardMappings).size(), 60);
    EXPECT_EQ(STamskMouseStruct::offsetOf(STamskMouseStruct::Field::dpiIndex), 37);
    EXPECT_EQ(r.fieldBytes(STamskMouseStruct::Field::dpiConfig).size(), 30);
}

TEST(TamskMouseRecord, LongNameIsCutInTheBlockOnly)
{
    STamskMouseStruct r;
    r.profileName = QByteArray(40, 'x');
    EXPECT_EQ(r.toBytes().mid(4, 32), QByteArray(32, 'x'));
    EXPECT_EQ(r.profileName.size(), 40);
    EXPECT_EQ(r.fieldBytes(STamskMouseStruct::Field::profileName), QByteArray(32, 'x'));
}

TEST(TamskMouseRecord, BlockAndJsonRoundTrip)
{
    STamskMouseStruct r;
    // The name already fills its 32 bytes, so padding can't make the record read back differ from
    // this one.
    r.profileName = hex("0041") + QByteArray(30, '\0');
    r.wheelDirection = 1;
    r.keyboardMappings[2] = {0, 1024, 4};
    const auto back = STamskMouseStruct::fromBytes(r.toBytes());
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, r);
    const auto json = STamskMouseStruct::fromJson(r.toJson());
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, r);
}

TEST(TamskMouseRecord, EveryJsonKeyIsRequired)
{
    const QJsonObject full = STamskMouseStruct().toJson();
    for (const QString &key : full.keys()) {
        QJsonObject o = full;
        o.remove(key);
        EXPECT_FALSE(STamskMouseStruct::fromJson(o)) << key.toStdString();
    }
    // One byte short of a full block is enough to be refused.
    EXPECT_FALSE(STamskMouseStruct::fromBytes(QByteArray(139, '\0')));
}

} // namespace

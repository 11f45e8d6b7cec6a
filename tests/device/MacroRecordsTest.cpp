#include "LogCapture.h"

#include "device/RecordMacroFunRecord.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>

namespace {
const QString kShort = QStringLiteral("Insufficient bytes to create RecordContent");
}

TEST(RecordContent, SerialisesTheFiveWords)
{
    const RecordContent step{100, 0x2000, 0, 0x8080, 0x8080};
    EXPECT_EQ(step.toBytes(), hexBytes("64 00 00 20 00 00 80 80 80 80"));
    EXPECT_EQ(RecordContent::fromBytes(step.toBytes()), step);
}

TEST(RecordContent, StepsFromStepBytes)
{
    struct Case {
        qsizetype bytes;
        qsizetype steps;
        int logged;
    };
    const std::vector<Case> cases = {{25, 2, 1}, {20, 2, 0}, {9, 0, 1}, {0, 0, 0}, {10, 1, 0}, {31, 3, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        QByteArray data(c.bytes, '\0');
        for (qsizetype i = 0; i < data.size(); ++i)
            data[i] = char(i);
        LogCapture log;
        const QList<RecordContent> steps = RecordContent::records(data);
        EXPECT_EQ(steps.size(), c.steps);
        EXPECT_EQ(log.count(kShort), c.logged);
        if (c.steps >= 2) {
            EXPECT_EQ(steps.at(1).msTimes, 0x0B0A);
        }
    }
}

TEST(RecordContent, DecodingUsesTheFirstTenBytes)
{
    const auto step = RecordContent::fromBytes(hexBytes("01 00 02 00 03 00 04 00 05 00 FF FF"));
    ASSERT_TRUE(step.has_value());
    EXPECT_EQ(*step, (RecordContent{1, 2, 3, 4, 5}));
    LogCapture log;
    EXPECT_FALSE(RecordContent::fromBytes(hexBytes("01 00 02")).has_value());
    EXPECT_EQ(log.count(kShort), 1);
}

TEST(RecordMacroContent, AlwaysFiftyTwoBytes)
{
    struct Case {
        const char *name;
        QByteArray nameBytes;
        QByteArray expectedName;
    };
    const QByteArray sixBytes = hexBytes("00 41 00 42 00 43");
    QByteArray longName;
    for (int i = 0; i < 20; ++i)
        longName += hexBytes("4E 2D");
    const std::vector<Case> cases = {
        {"six-byte name", sixBytes, sixBytes + QByteArray(26, '\0')},
        {"empty entry", QByteArray(), QByteArray(32, '\0')},
        {"exact name", QByteArray(32, 'x'), QByteArray(32, 'x')},
        {"over-long name cut after its 16th character", longName, longName.left(32)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        RecordMacroContent entry;
        entry.name = c.nameBytes;
        entry.intervalMs = 0xA1B2C3D4;
        const QByteArray bytes = entry.toBytes();
        ASSERT_EQ(bytes.size(), 52);
        EXPECT_EQ(bytes.left(32), c.expectedName);
        EXPECT_EQ(bytes.right(4), hexBytes("D4 C3 B2 A1"));
    }
    EXPECT_EQ(RecordMacroContent{}.toBytes(), QByteArray(52, '\0'));
}

TEST(RecordMacroContent, FieldsAtTheirOffsets)
{
    RecordMacroContent e;
    e.setNameText(QStringLiteral("Jump"));
    e.gamepadMode = 3;
    e.specialFlag = 1;
    e.maxSteps = 0x0102;
    e.offset = 0x0304;
    e.placehold1 = 5;
    e.placehold2 = 6;
    e.keyMap = 0x2000;
    e.cyclesNum = 7;
    e.intervalMs = 8;
    const QByteArray bytes = e.toBytes();
    EXPECT_EQ(bytes.mid(32), hexBytes("03 01 02 01 04 03 05 06 00 20 00 00 07 00 00 00 08 00 00 00"));
    const auto back = RecordMacroContent::fromBytes(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, e);
    EXPECT_EQ(back->nameText(), QStringLiteral("Jump"));
}

TEST(RecordMacroFunRecord, DefaultDirectory)
{
    const QByteArray bytes = RecordMacroFunRecord::defaultRecord().toBytes();
    ASSERT_EQ(bytes.size(), 216);
    EXPECT_EQ(bytes.left(8), hexBytes("11 09 20 20 00 00 00 00"));
    EXPECT_EQ(bytes.mid(8), QByteArray(208, '\0'));
}

TEST(RecordMacroFunRecord, BytesRoundTripAndShortInput)
{
    RecordMacroFunRecord dir = RecordMacroFunRecord::defaultRecord();
    dir.totalCnt = 2;
    dir.record[1].setNameText(QString::fromUtf8("连招"));
    dir.record[1].maxSteps = 12;
    dir.record[3].keyMap = 0x40000000;
    const QByteArray bytes = dir.toBytes();
    EXPECT_EQ(bytes.mid(8 + 52, 4), hexBytes("8F DE 62 DB"));
    EXPECT_EQ(RecordMacroFunRecord::fromBytes(bytes), dir);
    EXPECT_FALSE(RecordMacroFunRecord::fromBytes(bytes.left(215)).has_value());
}

TEST(MacroRecordsJson, RoundTripAndStrictKeys)
{
    RecordMacroFunRecord dir = RecordMacroFunRecord::defaultRecord();
    dir.record[0].setNameText(QStringLiteral("A"));
    dir.record[0].cyclesNum = 0xFFFFFFFF;
    const QJsonObject json = dir.toJson();
    EXPECT_EQ(RecordMacroFunRecord::fromJson(json), dir);

    struct Case {
        const char *name;
        std::function<void(QJsonObject &)> spoil;
    };
    const std::vector<Case> cases = {
        {"missing key", [](QJsonObject &o) { o.remove(QStringLiteral("placehold3")); }},
        {"wrong type", [](QJsonObject &o) { o[QStringLiteral("flag")] = QStringLiteral("x"); }},
        {"out of range", [](QJsonObject &o) { o[QStringLiteral("totalCnt")] = 256; }},
        {"negative", [](QJsonObject &o) { o[QStringLiteral("totalCnt")] = -1; }},
        {"fraction", [](QJsonObject &o) { o[QStringLiteral("totalCnt")] = 1.5; }},
        {"three entries", [](QJsonObject &o) {
             QJsonArray a = o[QStringLiteral("record")].toArray();
             a.removeLast();
             o[QStringLiteral("record")] = a;
         }},
        {"five entries", [](QJsonObject &o) {
             QJsonArray a = o[QStringLiteral("record")].toArray();
             a.append(a.first());
             o[QStringLiteral("record")] = a;
         }},
        {"entry key missing", [](QJsonObject &o) {
             QJsonArray a = o[QStringLiteral("record")].toArray();
             QJsonObject e = a.at(2).toObject();
             e.remove(QStringLiteral("intervalMs"));
             a[2] = e;
             o[QStringLiteral("record")] = a;
         }},
        {"name byte out of range", [](QJsonObject &o) {
             QJsonArray a = o[QStringLiteral("record")].toArray();
             QJsonObject e = a.at(0).toObject();
             e[QStringLiteral("name")] = QJsonArray{0, 300};
             a[0] = e;
             o[QStringLiteral("record")] = a;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject spoiled = json;
        c.spoil(spoiled);
        const auto decoded = RecordMacroFunRecord::fromJson(spoiled);
        ASSERT_FALSE(decoded.has_value());
        EXPECT_FALSE(decoded.error().isEmpty());
    }

    const RecordContent step{1, 2, 3, 4, 5};
    EXPECT_EQ(RecordContent::fromJson(step.toJson()), step);
    QJsonObject noRight = step.toJson();
    noRight.remove(QStringLiteral("rightJoy"));
    EXPECT_FALSE(RecordContent::fromJson(noRight).has_value());
}

#include "device/DevVersion.h"
#include "device/KeyboardMapping.h"
#include "device/WireRecord.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QJsonArray>

// The record table facility: layout checks, offsets, byte order, byte
// strings, lists and the JSON form's ranges, on small records of the tests'
// own.
namespace {

struct Sample {
    quint16 id = 0;
    quint32 word = 0;
    QByteArray tag = QByteArray(4, '\0');
    std::array<quint8, 3> levels{};
    quint8 mode = 0;

    static constexpr auto fields = std::tuple{Wire::field("id", &Sample::id).bigEndian(),
                                              Wire::field("word", &Sample::word).at(2),
                                              Wire::bytes("tag", &Sample::tag, 4).at(6),
                                              Wire::field("levels", &Sample::levels).at(10),
                                              Wire::field("mode", &Sample::mode).at(13).upTo(5)};
    static constexpr qsizetype size = 14;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(Sample)
    TALLOWIN_WIRE_DECODE(Sample)
    TALLOWIN_WIRE_JSON(Sample)
};

struct Strict {
    QByteArray tag = QByteArray(4, '\0');
    static constexpr auto fields = std::tuple{Wire::bytes("tag", &Strict::tag, 4).refuseLonger()};
    static constexpr qsizetype size = 4;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(Strict)
};

struct Block {
    QList<Sample> entries;
    quint8 count = 0;
    static constexpr auto fields = std::tuple{Wire::list("entries", &Block::entries, 2), Wire::field("count", &Block::count)};
    static constexpr qsizetype size = 29;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(Block)
};

const QByteArray sampleBytes = hexBytes("12 34 78 56 34 12 41 42 43 44 01 02 03 04");

} // namespace

TEST(WireRecord, TheTableGivesSizeOffsetsAndByteOrder)
{
    EXPECT_EQ(Wire::sizeOf(Sample::fields), 14);
    EXPECT_EQ(Wire::offsetOf<Sample>("tag"), 6);
    EXPECT_EQ(Wire::offsetOf<Sample>("end"), 14);
    static_assert(Wire::offsetOf<Sample>("mode") == 13);
    EXPECT_EQ(Wire::offsets(Sample::fields), (std::array<qsizetype, 6>{0, 2, 6, 10, 13, 14}));

    const auto s = Sample::fromBytes(sampleBytes + hexBytes("FF"));
    ASSERT_TRUE(s.has_value()) << s.error().toStdString();
    EXPECT_EQ(s->id, 0x1234);
    EXPECT_EQ(s->word, 0x12345678u);
    EXPECT_EQ(s->tag, QByteArray("ABCD"));
    EXPECT_EQ(s->levels, (std::array<quint8, 3>{1, 2, 3}));
    EXPECT_EQ(s->mode, 4);
    EXPECT_EQ(s->toBytes(), sampleBytes);
    EXPECT_FALSE(Sample::fromBytes(sampleBytes.first(13)).has_value());
}

// Tables whose stated offsets or size disagree with their fields are
// refused (by the build where they are checked with static_assert).
TEST(WireRecord, AWrongLayoutIsNamed)
{
    struct R {
        quint32 a = 0;
        quint16 b = 0;
    };
    using F = decltype(Wire::field("a", &R::a));
    struct Case {
        const char *name;
        const char *problem;
        const char *expected;
    };
    const Case cases[] = {
        {"fits", Wire::layoutProblem(std::tuple{Wire::field("a", &R::a), Wire::field("b", &R::b).at(4)}, 6), nullptr},
        {"misplaced", Wire::layoutProblem(std::tuple{Wire::field("a", &R::a), Wire::field("b", &R::b).at(3)}, 6),
         "a field does not start where the table says"},
        {"record longer than its fields",
         Wire::layoutProblem(std::tuple{Wire::field("a", &R::a), Wire::field("b", &R::b)}, 8),
         "the record is longer than its fields"},
        {"field past the end", Wire::layoutProblem(std::tuple{Wire::field("a", &R::a), Wire::field("b", &R::b)}, 5),
         "the fields run past the record's end"},
        {"single field", Wire::layoutProblem(std::tuple<F>{Wire::field("a", &R::a)}, 4), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.expected)
            EXPECT_STREQ(c.problem, c.expected);
        else
            EXPECT_EQ(c.problem, nullptr);
    }
}

TEST(WireRecord, ByteStringsAreCutOrRefusedAndListsNeedTheirCount)
{
    Sample s;
    s.tag = QByteArray("ABCDEF");
    EXPECT_EQ(s.toBytes().mid(6, 4), QByteArray("ABCD"));
    s.tag = QByteArray("AB");
    EXPECT_EQ(s.toBytes().mid(6, 4), QByteArray("AB\0\0", 4));

    Strict strict;
    strict.tag = QByteArray("ABCDE");
    ByteWriter w(Strict::size);
    strict.write(w);
    EXPECT_FALSE(w.ok());
    EXPECT_EQ(w.result(), QByteArray(4, '\0'));

    Block b;
    b.entries = {Sample{}, Sample{}};
    b.count = 9;
    ByteWriter good(Block::size);
    b.write(good);
    EXPECT_TRUE(good.ok());
    // Inside a list every byte string refuses an over-long value.
    b.entries[1].tag = QByteArray("ABCDE");
    ByteWriter longTag(Block::size);
    b.write(longTag);
    EXPECT_FALSE(longTag.ok());
    // A wrong count is refused and never shifts the next field.
    b.entries.removeLast();
    ByteWriter oneShort(Block::size);
    b.write(oneShort);
    EXPECT_FALSE(oneShort.ok());
    EXPECT_EQ(quint8(oneShort.result().at(28)), 9);
}

TEST(WireRecord, TheJsonFormNeedsEveryKeyInRange)
{
    const auto s = Sample::fromBytes(sampleBytes);
    ASSERT_TRUE(s.has_value());
    const QJsonObject json = s->toJson();
    EXPECT_EQ(json.keys(), (QStringList{"id", "levels", "mode", "tag", "word"}));
    EXPECT_EQ(Sample::fromJson(json), *s);

    struct Case {
        const char *name;
        QString key;
        QJsonValue value; // Undefined: the key is taken out
    };
    const Case cases[] = {
        {"missing key", "word", QJsonValue::Undefined},
        {"above the field's range", "mode", 6},
        {"above the type's range", "id", 65536},
        {"negative", "word", -1},
        {"not whole", "word", 1.5},
        {"array one short", "levels", QJsonArray{1, 2}},
        {"array element out of range", "levels", QJsonArray{1, 2, 256}},
        {"not an array", "tag", 3},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QJsonObject o = json;
        if (c.value.isUndefined())
            o.remove(c.key);
        else
            o[c.key] = c.value;
        const auto back = Sample::fromJson(o, QStringLiteral("sample"));
        ASSERT_FALSE(back.has_value());
        EXPECT_TRUE(back.error().startsWith(QStringLiteral("sample.") + c.key)) << back.error().toStdString();
    }
}

// The battery and version reply: a short reply gives a record of zeros.
TEST(WireRecord, BatteryAndVersionReply)
{
    struct Case {
        const char *name;
        const char *reply;
        KeyboardConfig expected;
    };
    const Case cases[] = {
        {"status reply", "64 2C 01 00 00 05", KeyboardConfig{100, 300, 5}},
        {"receiver reply", "07 7B 00 01 00 02 FF", KeyboardConfig{7, 0x0001007B, 2}},
        {"five bytes", "07 7B 00 01 00", KeyboardConfig{}},
        {"empty", "", KeyboardConfig{}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeyboardConfig::fromReply(hexBytes(c.reply)), c.expected);
    }
    EXPECT_EQ((KeyboardConfig{100, 300, 5}).toBytes(), hexBytes("64 2C 01 00 00 05"));
    const auto version = readDevVersion(hexBytes("7B 00 04 00 0F 0C"));
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->mainVersion, 123);
    EXPECT_EQ(version->betaVersion, 4);
    EXPECT_EQ(version->reversion, 0x0C0F);
    EXPECT_FALSE(readDevVersion(hexBytes("7B 00 04 00 0F")).has_value());
}

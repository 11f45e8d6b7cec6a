/*
 * Checks the byte reader and writer against hex strings written out by hand, so the expected
 * layout never depends on the code under test. The reader tests walk one cursor through a buffer,
 * where each read starts at the byte the last one stopped at, and then look at how a failed read
 * shows up in the reader's state. The writer tests cover growing output and fixed-size records,
 * with padding, cutting and refused writes. Both classes keep an ok state that a caller checks at
 * the end rather than after each field.
 */
#include "device/ByteReader.h"
#include "device/ByteWriter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <limits>

TEST(ByteReader, ReadsLittleEndianFieldsInOrder)
{
    // The bytes split as 01, 02 03, 04 to 07, FF, FE FF, FF, 00 00, 00 00 80 3F, 12 34 and AB CD
    // EF 01. That is 23 bytes in ten reads, so changing one read's width shifts the later ones and
    // breaks the check that the end is reached.
    const QByteArray data = hexBytes("01 02 03 04 05 06 07 FF FE FF FF 00 00 00 00 80 3F 12 34 AB CD EF 01");
    ByteReader r(data);
    EXPECT_EQ(r.u8(), 0x01);
    EXPECT_EQ(r.u16(), 0x0302);
    EXPECT_EQ(r.u32(), 0x07060504u);
    EXPECT_EQ(r.i8(), -1);
    EXPECT_EQ(r.i16(), -2);
    EXPECT_EQ(r.i8(), -1);
    EXPECT_EQ(r.u16(), 0u);
    EXPECT_EQ(r.f32(), 1.0f);
    EXPECT_EQ(r.u16be(), 0x1234);
    EXPECT_EQ(r.u32be(), 0xABCDEF01u);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(ByteReader, SignedThirtyTwoBit)
{
    // Read from the low byte up, these are 0xFFFFFFFE, which is -2, and 0x80000000, the lowest
    // 32-bit value.
    const QByteArray data = hexBytes("FE FF FF FF 00 00 00 80");
    ByteReader r(data);
    EXPECT_EQ(r.i32(), -2);
    EXPECT_EQ(r.i32(), std::numeric_limits<qint32>::min());
    EXPECT_TRUE(r.ok());
}

// Every kind of read that does not fit fails, names the offset and leaves
// the reader failed for every later read.
TEST(ByteReader, ShortInputFailsAndStaysFailed)
{
    struct Case {
        const char *name;
        std::function<void(ByteReader &)> read;
    };
    const std::vector<Case> cases = {
        {"u16", [](ByteReader &r) { r.u16(); }},
        {"u32", [](ByteReader &r) { r.u32(); }},
        {"i32", [](ByteReader &r) { r.i32(); }},
        {"u32be", [](ByteReader &r) { r.u32be(); }},
        {"f32", [](ByteReader &r) { r.f32(); }},
        {"bytes", [](ByteReader &r) { r.bytes(3); }},
        {"negative bytes", [](ByteReader &r) { r.bytes(-1); }},
        {"skip", [](ByteReader &r) { r.skip(5); }},
        {"seek", [](ByteReader &r) { r.seek(4); }},
    };
    const QByteArray data = hexBytes("AA BB");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ByteReader r(data);
        // Uses up one of the two bytes, so that even the two-byte read finds only one left.
        r.u8();
        c.read(r);
        EXPECT_FALSE(r.ok());
        EXPECT_FALSE(r.error().isEmpty());
        // One byte is still unread, but a failed reader reports nothing left, so a loop on the
        // remaining count ends.
        EXPECT_EQ(r.remaining(), 0);
        // Later reads give zeros even where bytes would be left.
        r.seek(0);
        EXPECT_EQ(r.u8(), 0);
        EXPECT_TRUE(r.bytes(1).isEmpty());
        EXPECT_FALSE(r.result(1).has_value());
    }
}

TEST(ByteReader, KeepsTheFirstError)
{
    ByteReader r(QByteArrayView{});
    r.u32();
    const QString first = r.error();
    // The first error names where decoding went wrong; a later one must not replace it.
    r.fail(QStringLiteral("later"));
    EXPECT_EQ(r.error(), first);
    EXPECT_TRUE(first.contains(QStringLiteral("offset 0")));
}

TEST(ByteReader, BytesSkipSeekAndResult)
{
    const QByteArray data = hexBytes("00 41 00 42 00 00 FF");
    ByteReader r(data);
    // The cursor goes to offset 2, then to 4 after the two bytes, then jumps to 6 for the final
    // FF.
    r.skip(2);
    EXPECT_EQ(r.bytes(2), hexBytes("00 42"));
    r.seek(6);
    EXPECT_EQ(r.u8(), 0xFF);
    EXPECT_TRUE(r.atEnd());
    const Decoded<int> value = r.result(7);
    ASSERT_TRUE(value.has_value());
    EXPECT_EQ(*value, 7);
    // A caller can fail the reader itself over a bad value, even after reads that all fitted; the
    // same result call then carries that message instead of the 7.
    r.fail(QStringLiteral("bad tag"));
    EXPECT_EQ(r.result(7).error(), QStringLiteral("bad tag"));
}

TEST(ByteWriter, WritesEveryWidthLittleEndian)
{
    ByteWriter w;
    w.u8(0x01);
    w.u16(0x0302);
    w.u32(0x07060504);
    w.i8(-1);
    w.i16(-2);
    w.i32(-3);
    w.f32(1.0f);
    w.u16be(0x1234);
    w.u32be(0xABCDEF01);
    EXPECT_TRUE(w.ok());
    EXPECT_EQ(w.result(), hexBytes("01 02 03 04 05 06 07 FF FE FF FD FF FF FF 00 00 80 3F 12 34 AB CD EF 01"));
}

TEST(ByteWriter, FixedRecordIsAlwaysItsFullSize)
{
    ByteWriter empty(8);
    EXPECT_EQ(empty.result(), QByteArray(8, '\0'));

    ByteWriter partial(8);
    partial.u16(0xBEEF);
    EXPECT_EQ(partial.result(), hexBytes("EF BE 00 00 00 00 00 00"));

    // The first value fills two of three bytes. The second needs two and has one, so nothing of it
    // is written and the last byte stays 00 instead of becoming 02.
    ByteWriter over(3);
    over.u16(1);
    over.u16(2); // does not fit: refused whole
    EXPECT_FALSE(over.ok());
    EXPECT_EQ(over.result(), hexBytes("01 00 00"));
    EXPECT_FALSE(over.finish().has_value());
}

TEST(ByteWriter, FixedLengthFieldsPadAndCut)
{
    struct Case {
        const char *name;
        QByteArray data;
        qsizetype length;
        QByteArray expected;
    };
    const std::vector<Case> cases = {
        {"short is padded", hexBytes("01 02"), 4, hexBytes("01 02 00 00")},
        {"exact", hexBytes("01 02 03 04"), 4, hexBytes("01 02 03 04")},
        {"long is cut", hexBytes("01 02 03 04 05 06"), 4, hexBytes("01 02 03 04")},
        {"empty", QByteArray(), 3, hexBytes("00 00 00")},
        {"zero length", hexBytes("01"), 0, QByteArray()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ByteWriter w;
        w.fixedBytes(c.data, c.length);
        // Cutting long data is normal for a fixed field and leaves the writer ok, unlike a write
        // past the end of a fixed record.
        EXPECT_TRUE(w.ok());
        EXPECT_EQ(w.result(), c.expected);
    }
}

TEST(ByteWriter, Utf16NameFieldsCutAtCharacterBoundary)
{
    struct Case {
        const char *name;
        QString text;
        qsizetype length;
        QByteArray expected;
    };
    // Lengths are in bytes, two for each unit written. Five bytes hold A and B and leave one zero.
    // The thumbs-up with its modifier takes a single unit, F4 4D, the low sixteen bits of U+1F44D,
    // which leaves room for the A.
    const std::vector<Case> cases = {
        {"padded", QStringLiteral("AB"), 6, hexBytes("00 41 00 42 00 00")},
        {"cut after whole characters", QStringLiteral("ABCD"), 6, hexBytes("00 41 00 42 00 43")},
        {"odd field keeps whole characters", QStringLiteral("ABC"), 5, hexBytes("00 41 00 42 00")},
        {"wide character", QString::fromUtf8("中文字"), 4, hexBytes("4E 2D 65 87")},
        {"emoji with modifier is one character",
         QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD" "A"),
         4,
         hexBytes("F4 4D 00 41")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ByteWriter w;
        w.utf16beField(c.text, c.length);
        EXPECT_EQ(w.result(), c.expected);
    }
}

TEST(ByteWriter, WrongCountArrayIsRefusedWithoutShiftingLaterFields)
{
    const auto writeU16 = [](ByteWriter &w, quint16 v) { w.u16(v); };

    ByteWriter good(8);
    good.array(QList<quint16>{1, 2, 3}, 3, 2, writeU16);
    good.u16(0xFFFF);
    EXPECT_TRUE(good.ok());
    EXPECT_EQ(good.result(), hexBytes("01 00 02 00 03 00 FF FF"));

    // Too few, too many and no items are all refused. The array's 3 × 2 bytes stay zero, and the
    // next field still lands at offset 6 although the writer has already failed.
    for (const QList<quint16> &items : {QList<quint16>{1, 2}, QList<quint16>{1, 2, 3, 4}, QList<quint16>{}}) {
        ByteWriter w(8);
        w.array(items, 3, 2, writeU16);
        w.u16(0xFFFF);
        EXPECT_FALSE(w.ok());
        EXPECT_EQ(w.result(), hexBytes("00 00 00 00 00 00 FF FF"));
    }
}

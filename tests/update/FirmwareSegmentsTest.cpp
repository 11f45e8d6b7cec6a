#include "UpdateTestHelpers.h"

#include "update/FirmwareSegments.h"

#include <gtest/gtest.h>
#include <QJsonArray>

namespace {

using ParseErrorKind = FirmwareParseError::Kind;

TEST(FirmwareSegments, HeaderRoundTripAndBounds)
{
    FIRMWARE_HEADER_T h{1, 2, 3, 4, 5, 6, 7};
    const QByteArray bytes = h.toBytes();
    ASSERT_EQ(bytes.size(), 28);
    EXPECT_EQ(bytes.left(8), QByteArray::fromHex("0100000002000000"));
    EXPECT_EQ(firmwareHeaderAt(bytes, 0), h);
    EXPECT_EQ(firmwareHeaderAt(QByteArray(3, 'x') + bytes, 3), h);
    EXPECT_FALSE(firmwareHeaderAt(bytes, -1).has_value());
    EXPECT_FALSE(firmwareHeaderAt(bytes, 1).has_value());
    EXPECT_FALSE(firmwareHeaderAt(bytes, 1000).has_value());
    EXPECT_FALSE(firmwareHeaderAt(bytes.left(27), 0).has_value());
}

TEST(FirmwareSegments, SplitsFilesAndRefusesBadOnes)
{
    const QByteArray a = patternBytes(100, 1);
    const QByteArray b = patternBytes(5000, 2);
    struct Case {
        const char *name;
        QByteArray file;
        std::optional<FirmwareParseError> error;
        QList<qsizetype> segmentSizes;
    };
    auto outOfBounds = [](qint64 offset, qint64 end, qint64 length) {
        FirmwareParseError e;
        e.kind = ParseErrorKind::segmentOutOfBounds;
        e.offset = offset;
        e.end = end;
        e.fileLength = length;
        return e;
    };
    FirmwareParseError tooShort;
    tooShort.kind = ParseErrorKind::insufficientData;
    tooShort.required = 28;
    tooShort.available = 27;
    FirmwareParseError empty = tooShort;
    empty.available = 0;

    const Case cases[] = {
        {"empty file", {}, empty, {}},
        {"27 bytes", QByteArray(27, '\0'), tooShort, {}},
        {"one segment", segmentBytes(a), std::nullopt, {100}},
        {"two segments", segmentBytes(a) + segmentBytes(b), std::nullopt, {100, 5000}},
        {"10 stray bytes ignored", segmentBytes(a) + QByteArray(10, '\x55'), std::nullopt, {100}},
        {"empty segment", segmentBytes({}) + segmentBytes(a), std::nullopt, {0, 100}},
        {"length past the end", segmentBytes(a, 1, 1, 101), outOfBounds(0, 129, 128), {}},
        {"second segment past the end", segmentBytes(a) + segmentBytes(b).left(100), outOfBounds(128, 128 + 28 + 5000, 228), {}},
        // 28 + 0xFFFFFFFF does not wrap around to a small end.
        {"length near 2^32", segmentBytes(a, 1, 1, 0xFFFFFFFFu), outOfBounds(0, 28 + 0xFFFFFFFFll, 128), {}},
        {"length wraps after the first segment", segmentBytes(a) + segmentBytes({}, 1, 1, 0xFFFFFFE4u),
         outOfBounds(128, 128 + 28 + 0xFFFFFFE4ll, 156), {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = parseFirmwareSegments(c.file);
        if (c.error) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *c.error) << result.error().message().toStdString();
            continue;
        }
        ASSERT_TRUE(result.has_value()) << result.error().message().toStdString();
        QList<qsizetype> sizes;
        for (const FirmwareModel &m : *result) {
            sizes << m.bytes.size();
            ASSERT_TRUE(m.header.has_value());
            EXPECT_EQ(m.header->desLen, quint32(m.bytes.size()));
        }
        EXPECT_EQ(sizes, c.segmentSizes);
    }
    const auto two = parseFirmwareSegments(segmentBytes(a) + segmentBytes(b));
    ASSERT_TRUE(two.has_value());
    EXPECT_EQ(two->at(1).bytes, b);
}

TEST(FirmwareSegments, ModelJsonRoundTrip)
{
    FirmwareModel with{FIRMWARE_HEADER_T{1, 2, 3, 4, 5, 6, 7}, QByteArray::fromHex("00ff10")};
    FirmwareModel without{std::nullopt, QByteArray::fromHex("01")};
    EXPECT_EQ(FirmwareModel::fromJson(with.toJson()), with);
    EXPECT_EQ(FirmwareModel::fromJson(without.toJson()), without);
    EXPECT_FALSE(without.toJson().contains(QStringLiteral("header")));

    QJsonObject bad = with.toJson();
    bad.insert(QStringLiteral("bytes"), QJsonArray{1, 256});
    EXPECT_FALSE(FirmwareModel::fromJson(bad).has_value());
}

TEST(FirmwareSegments, LittleEndianReadsStopAtTheEnd)
{
    const QByteArray b = QByteArray::fromHex("3412785634");
    EXPECT_EQ(readUInt16LE(b), 0x1234);
    EXPECT_EQ(readUInt32LE(b, 1), 0x34567812u);
    EXPECT_FALSE(readUInt32LE(b, 2).has_value());
    EXPECT_FALSE(readUInt16LE(b.left(1)).has_value());
    EXPECT_FALSE(readUInt16LE(b, -1).has_value());
}

} // namespace

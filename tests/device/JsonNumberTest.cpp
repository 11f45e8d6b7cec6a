#include "device/JsonReader.h"

#include <gtest/gtest.h>

#include <QJsonObject>

#include <cmath>
#include <limits>

// A JSON number is checked as a double before it becomes an integer or a
// float: values past the target's range, fractions and non-finite values
// are refused, never converted.
TEST(JsonNumber, OnlyWholeValuesInRangeBecomeIntegers)
{
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        QJsonValue v;
        qint64 lo, hi;
        std::optional<qint64> whole;
    };
    const Case cases[] = {
        {QJsonValue(5), 0, 255, 5},
        {QJsonValue(255), 0, 255, 255},
        {QJsonValue(256), 0, 255, std::nullopt},
        {QJsonValue(-1), 0, 255, std::nullopt},
        {QJsonValue(0.5), 0, 255, std::nullopt},
        {QJsonValue(1e300), 0, 255, std::nullopt},
        {QJsonValue(-1e300), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), std::nullopt},
        {QJsonValue(9223372036854775808.0), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), std::nullopt},
        {QJsonValue(-9223372036854775808.0), std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(),
         std::numeric_limits<qint64>::min()},
        {QJsonValue(inf), 0, 255, std::nullopt},
        {QJsonValue(std::nan("")), 0, 255, std::nullopt},
        {QJsonValue(QStringLiteral("7")), 0, 255, std::nullopt},
        {QJsonValue(true), 0, 1, std::nullopt},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(JsonNumber::whole(c.v, c.lo, c.hi), c.whole);
    }

    EXPECT_EQ(JsonNumber::unsignedUpTo(QJsonValue(4294967295.0), 0xFFFFFFFFu), 4294967295u);
    EXPECT_EQ(JsonNumber::unsignedUpTo(QJsonValue(18446744073709551616.0), std::numeric_limits<quint64>::max()), std::nullopt);
    EXPECT_EQ(JsonNumber::unsignedUpTo(QJsonValue(-0.0), 0xFF), 0u);
    EXPECT_EQ(JsonNumber::unsignedUpTo(QJsonValue(1e20), std::numeric_limits<quint64>::max()), std::nullopt);

    EXPECT_EQ(JsonNumber::f32(QJsonValue(1.5)), 1.5f);
    EXPECT_EQ(JsonNumber::f32(QJsonValue(1e300)), std::nullopt);
    EXPECT_EQ(JsonNumber::f32(QJsonValue(-1e39)), std::nullopt);
    EXPECT_EQ(JsonNumber::f32(QJsonValue(inf)), std::nullopt);
}

// The strict record reader refuses the same values with the key's path.
TEST(JsonNumber, TheRecordReaderRefusesHugeStoredNumbers)
{
    for (const double huge : {1e300, 18446744073709551616.0, 4294967296.0}) {
        JsonReader r(QJsonObject{{QStringLiteral("n"), huge}, {QStringLiteral("f"), 1.0}});
        EXPECT_EQ(r.u32("n"), 0u);
        EXPECT_FALSE(r.ok());
        EXPECT_TRUE(r.error().startsWith(QStringLiteral("n is not a whole number"))) << r.error().toStdString();
    }
    JsonReader f(QJsonObject{{QStringLiteral("f"), 1e300}});
    f.f32("f");
    EXPECT_FALSE(f.ok());
}

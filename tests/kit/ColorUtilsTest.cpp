/*
 * Checks the colour helpers that turn hex text into a colour or a packed RGB value, and a level
 * into a grey. The two parsers fail differently: one gives the system grey for text of the wrong
 * length, the other gives black for text it can't read as a number.
 */
#include "kit/ColorUtils.h"

#include <gtest/gtest.h>

namespace {

struct HexCase {
    const char *text;
    int r, g, b; // -1: system grey
};

class HexColorText : public ::testing::TestWithParam<HexCase> {};

TEST_P(HexColorText, ConvertsOrFallsBackToGrey)
{
    const HexCase c = GetParam();
    const QColor col = colorFromHexString(QString::fromUtf8(c.text));
    if (c.r < 0) {
        EXPECT_EQ(col, systemGrey()) << c.text;
        return;
    }
    EXPECT_EQ(col.red(), c.r) << c.text;
    EXPECT_EQ(col.green(), c.g) << c.text;
    EXPECT_EQ(col.blue(), c.b) << c.text;
    EXPECT_EQ(col.alpha(), 255);
}

// Trimming and dropping one leading # must leave six characters, or the result is grey. In 80D5FG
// the five digits before the G read as 0x080D5F, hence 8, 13, 95.
INSTANTIATE_TEST_SUITE_P(Cases, HexColorText, ::testing::Values(
    HexCase{"#80D5FF", 128, 213, 255},
    HexCase{"#80d5ff", 128, 213, 255},
    HexCase{"  80D5FF \n", 128, 213, 255},
    HexCase{" #212121 ", 33, 33, 33},
    HexCase{"80D5FG", 8, 13, 95},     // digits read up to the first non-hex
    HexCase{"GGGGGG", 0, 0, 0},
    HexCase{"#FFF", -1, 0, 0},
    HexCase{"", -1, 0, 0},
    HexCase{"##80D5FF", -1, 0, 0},
    HexCase{"80D5F", -1, 0, 0}));

TEST(HexColorValue, ParsesSignedHexAndFallsBackToBlack)
{
    EXPECT_EQ(hexColorValue(QStringLiteral("#808080")), qRgb(128, 128, 128));
    EXPECT_EQ(hexColorValue(QStringLiteral("808080")), qRgb(128, 128, 128));
    // Only the low 24 bits of -1 count, and all are set, hence white.
    EXPECT_EQ(hexColorValue(QStringLiteral("-1")), qRgb(255, 255, 255));
    EXPECT_EQ(hexColorValue(QStringLiteral("+1A2B3C")), qRgb(0x1A, 0x2B, 0x3C));
    for (const char *bad : {"#", "", "80 80 80", "12345678901234567890", "-", "0x12"})
        EXPECT_EQ(hexColorValue(QString::fromUtf8(bad)), qRgb(0, 0, 0)) << bad;
}

TEST(GreyLevel, IsLevelOver255)
{
    EXPECT_EQ(greyLevel(150).name(), QStringLiteral("#969696"));
    EXPECT_EQ(greyLevel(200).name(), QStringLiteral("#c8c8c8"));
    EXPECT_NEAR(greyLevel(100, 0.2).alphaF(), 0.2, 0.01);
}

} // namespace

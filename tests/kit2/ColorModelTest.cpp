/*
 * Checks the conversions between HSV, RGB bytes and hex text, and the lookup from a point on the
 * colour disc to hue and saturation. Byte conversions cut the fraction off instead of rounding,
 * which the expected values depend on. The disc's painted image is compared with the lookup, so
 * that the colour seen and the colour picked agree.
 */
#include "kit/ColorMapView.h"
#include "kit/ColorModel.h"
#include "kit/ColorUtils.h"

#include <gtest/gtest.h>

TEST(ColorModel, RgbBytesFromHsvTruncate)
{
    struct Case { double h, s, v; int r, g, b; };
    const Case cases[] = {
        {0, 0, 1, 255, 255, 255},
        {0, 1, 1, 255, 0, 0},
        {0.3, 0.7, 0, 0, 0, 0},
        {0, 0, 0.5, 127, 127, 127},       // 127.5 is truncated
        {0, 0, 0.999, 254, 254, 254},     // 254.7 is truncated
        {1.0 / 3.0, 1, 1, 0, 255, 0},
    };
    for (const Case &c : cases) {
        const RGBColor rgb = RGBColor::fromHSV(c.h, c.s, c.v);
        EXPECT_EQ(rgb, RGBColor(c.r, c.g, c.b)) << c.h << " " << c.s << " " << c.v;
    }
}

TEST(ColorModel, HexTextTruncatesComponents)
{
    struct Case { QColor color; const char *hex; };
    const Case cases[] = {
        {QColor::fromRgbF(0.5f, 0.5f, 0.5f), "#7F7F7F"},
        {colorFromHexString(QStringLiteral("#80D5FF")), "#80D5FF"},
        {QColor(0, 0, 0), "#000000"},
        {QColor(255, 255, 255), "#FFFFFF"},
        {QColor(1, 2, 254), "#0102FE"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(hexString(c.color), QString::fromLatin1(c.hex));
        EXPECT_EQ(hexDigits(c.color), QString::fromLatin1(c.hex).mid(1));
    }
    // Every byte value survives text → colour → text.
    for (int v = 0; v < 256; ++v) {
        // For 10 this builds "#0A0A0A". Because components are truncated, one stored slightly
        // below its true value would come back one lower, so all 256 values are tried.
        const QString hex = QStringLiteral("#%1%1%1").arg(v, 2, 16, QLatin1Char('0')).toUpper();
        ASSERT_EQ(hexString(colorFromHexString(hex)), hex);
    }
}

TEST(ColorModel, HsvOfColours)
{
    const HSVColor white(QColor(Qt::white), HRColorSpace::sRGB);
    EXPECT_DOUBLE_EQ(white.saturation, 0.0);
    EXPECT_DOUBLE_EQ(white.brightness, 1.0);
    const HSVColor grey(QColor(128, 128, 128), HRColorSpace::sRGB);
    EXPECT_DOUBLE_EQ(grey.saturation, 0.0);
    EXPECT_NEAR(grey.brightness, 128 / 255.0, 1e-4);
    const HSVColor red(QColor(255, 0, 0), HRColorSpace::sRGB);
    EXPECT_DOUBLE_EQ(red.hue, 0.0);
    EXPECT_DOUBLE_EQ(red.saturation, 1.0);
    EXPECT_EQ(hexString(red.toColor()), QStringLiteral("#FF0000"));

    HSVColor a(HRColorSpace::sRGB, 0.1, 0.2, 0.3);
    HSVColor b(HRColorSpace::extendedSRGB, 0.1, 0.2, 0.3);
    // The numbers are equal and only the colour space differs, so the space is part of the
    // comparison.
    EXPECT_FALSE(a == b);
    b.colorSpace = HRColorSpace::sRGB;
    EXPECT_TRUE(a == b);
}

TEST(ColorModel, DiscGeometryAndPointLookup)
{
    ColorMapView map;
    map.resize(106, 100);
    // The diameter is the shorter side less 3 on each side, 100 - 6 = 94, and the disc is centred:
    // (106 - 94) / 2 = 6 from the left.
    EXPECT_EQ(map.discRect(), QRectF(6, 3, 94, 94));
    EXPECT_EQ(map.image().size(), QSize(94, 94));

    const QPointF c = map.discRect().center();
    // Saturation is the distance over the radius of 47, so 20 pixels give 20 / 47, written as 40 /
    // 94. Beyond the rim it is held at 1. Hue runs anticlockwise from the right in quarters, and
    // the centre, which has no direction, gives 0.
    struct Case { QPointF p; double hue, sat; };
    const Case cases[] = {
        {c, 0.0, 0.0},
        {c + QPointF(20, 0), 0.0, 40.0 / 94.0},
        {c + QPointF(0, -20), 0.25, 40.0 / 94.0}, // above the centre
        {c + QPointF(-20, 0), 0.5, 40.0 / 94.0},
        {c + QPointF(0, 20), 0.75, 40.0 / 94.0},
        {c + QPointF(80, 0), 0.0, 1.0},          // beyond the rim
    };
    for (const Case &k : cases) {
        const HueAndSaturation hs = map.hueAndSaturation(k.p);
        EXPECT_NEAR(hs.hue, k.hue, 1e-9) << k.p.x() << "," << k.p.y();
        EXPECT_NEAR(hs.saturation, k.sat, 1e-9);
        EXPECT_EQ(hs.colorSpace, HRColorSpace::sRGB);
    }
    // The image agrees with the lookup: red right of the centre, white in it.
    const QImage &img = map.image();
    // Image pixels count from the disc's own corner, so the centre is (47, 47) and 93 is the last
    // column.
    EXPECT_EQ(QColor(img.pixel(93, 47)).red(), 255);
    EXPECT_LT(QColor(img.pixel(93, 47)).green(), 20);
    EXPECT_EQ(QColor(img.pixel(47, 47)), QColor(255, 255, 255));
}

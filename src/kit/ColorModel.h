#pragma once

#include <QColor>
#include <QString>
#include <cstdint>

// Colour values shared by the colour wheel, its cursor and brightness control,
// the colour picker panel and the lighting pages.

// Which colour space a colour value is matched in. `extendedSRGB` selects
// Display P3 (the name is kept as the stored raw values use it).
enum class HRColorSpace : std::uint8_t {
    extendedSRGB = 0,
    sRGB = 1,
};

// A colour as three bytes.
struct RGBColor
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    RGBColor() = default;
    RGBColor(std::uint8_t r, std::uint8_t g, std::uint8_t b) : red(r), green(g), blue(b) {}
    // The sRGB bytes of the colour with these hue, saturation and brightness
    // (each 0…1), each component × 255 truncated toward zero.
    static RGBColor fromHSV(double hue, double saturation, double brightness);

    friend bool operator==(const RGBColor &, const RGBColor &) = default;
};

// A colour as hue (fraction of a turn), saturation and brightness, tagged
// with the colour space it was matched in.
struct HSVColor
{
    HRColorSpace colorSpace = HRColorSpace::sRGB;
    double hue = 0.0;
    double saturation = 0.0;
    double brightness = 0.0;

    HSVColor() = default;
    HSVColor(HRColorSpace space, double h, double s, double b)
        : colorSpace(space), hue(h), saturation(s), brightness(b) {}
    // The hue, saturation and brightness of `color` after matching it to
    // `space`. Alpha is dropped.
    HSVColor(const QColor &color, HRColorSpace space);

    // The colour for display (sRGB): for `sRGB` the colour with these
    // components, otherwise the bytes of RGBColor::fromHSV taken as a
    // Display P3 colour. Alpha 1.
    QColor toColor() const;

    friend bool operator==(const HSVColor &, const HSVColor &) = default;
};

namespace ColorModel {

// Plain HSV → RGB and back on doubles in 0…1 (hue a fraction of a turn).
void hsvToRgb(double h, double s, double v, double &r, double &g, double &b);
void rgbToHsv(double r, double g, double b, double &h, double &s, double &v);

// Converts an sRGB colour to Display P3 components and back.
QColor srgbToDisplayP3(const QColor &c);
QColor displayP3ToSrgb(double r, double g, double b);

} // namespace ColorModel

// "#" and six upper-case hexadecimal digits, red first; each component × 255
// is truncated toward zero, so 0.5 gives "7F" (QColor::name() rounds).
QString hexString(const QColor &color);
// The same six digits without "#".
QString hexDigits(const QColor &color);

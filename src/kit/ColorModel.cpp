/*
 * Converts colours between HSV, sRGB and Display P3 and writes them as hexadecimal text. Building
 * an HSVColor matches a QColor to the requested space and hands its channels to rgbToHsv;
 * toColor() returns through hsvToRgb and, for Display P3, through bytes and displayP3ToSrgb. Hue
 * is a fraction of a turn throughout. Nothing is kept between calls but the two colour transforms,
 * each built on first use.
 */
#include "kit/ColorModel.h"

#include <QColorSpace>
#include <QColorTransform>
#include <algorithm>
#include <cmath>

namespace ColorModel {

// Splits the hue circle into six sectors; in each, one channel stays at v, one at p and one ramps
// (q falls, t rises). With h = 0.25, s = 1, v = 1, hh is 1.5, so sector 1 with f = 0.5 gives (0.5,
// 1, 0).
void hsvToRgb(double h, double s, double v, double &r, double &g, double &b)
{
    if (s <= 0.0) {
        r = g = b = v;
        return;
    }
    double hh = h - std::floor(h); // into [0, 1)
    hh *= 6.0;
    // A tiny negative h can round to exactly 1 in the wrap, making hh 6. The cap keeps it in
    // sector 5, where f = 1 makes q equal p, the same colour as hue 0.
    const int sector = std::min(5, int(hh));
    const double f = hh - sector;
    const double p = v * (1.0 - s);
    const double q = v * (1.0 - s * f);
    const double t = v * (1.0 - s * (1.0 - f));
    switch (sector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
}

void rgbToHsv(double r, double g, double b, double &h, double &s, double &v)
{
    const double mx = std::max({r, g, b});
    const double mn = std::min({r, g, b});
    const double delta = mx - mn;
    v = mx;
    s = mx > 0.0 ? delta / mx : 0.0;
    if (delta <= 0.0) {
        h = 0.0;
        return;
    }
    double hh;
    if (mx == r)
        hh = (g - b) / delta;
    else if (mx == g)
        hh = 2.0 + (b - r) / delta;
    else
        hh = 4.0 + (r - g) / delta;
    hh /= 6.0;
    // Red with more blue than green comes out negative: (1, 0, 0.5) gives −0.5 / 6, wrapped to
    // about 0.917. A tiny negative value plus 1 can round to 1, which the next test folds to 0.
    if (hh < 0.0)
        hh += 1.0;
    if (hh >= 1.0)
        hh -= 1.0;
    h = hh;
}

QColor srgbToDisplayP3(const QColor &c)
{
    static const QColorTransform toP3 =
        QColorSpace(QColorSpace::SRgb).transformationToColorSpace(QColorSpace(QColorSpace::DisplayP3));
    return toP3.map(c.toRgb());
}

QColor displayP3ToSrgb(double r, double g, double b)
{
    static const QColorTransform toSrgb =
        QColorSpace(QColorSpace::DisplayP3).transformationToColorSpace(QColorSpace(QColorSpace::SRgb));
    return toSrgb.map(QColor::fromRgbF(float(r), float(g), float(b))).toRgb();
}

} // namespace ColorModel

static std::uint8_t truncatedByte(double component)
{
    const double v = std::clamp(component * 255.0, 0.0, 255.0);
    return std::uint8_t(v); // truncation toward zero
}

RGBColor RGBColor::fromHSV(double hue, double saturation, double brightness)
{
    double r, g, b;
    ColorModel::hsvToRgb(hue, std::clamp(saturation, 0.0, 1.0), std::clamp(brightness, 0.0, 1.0), r, g, b);
    return {truncatedByte(r), truncatedByte(g), truncatedByte(b)};
}

HSVColor::HSVColor(const QColor &color, HRColorSpace space) : colorSpace(space)
{
    QColor matched = space == HRColorSpace::sRGB ? color.toRgb() : ColorModel::srgbToDisplayP3(color);
    // A grey colour carries one level that stands for all three channels.
    double r = matched.redF(), g = matched.greenF(), b = matched.blueF();
    ColorModel::rgbToHsv(std::clamp(r, 0.0, 1.0), std::clamp(g, 0.0, 1.0), std::clamp(b, 0.0, 1.0),
                         hue, saturation, brightness);
}

QColor HSVColor::toColor() const
{
    if (colorSpace == HRColorSpace::sRGB) {
        double r, g, b;
        ColorModel::hsvToRgb(hue, saturation, brightness, r, g, b);
        return QColor::fromRgbF(float(r), float(g), float(b), 1.0f);
    }
    // Going through bytes quantises the colour: brightness 0.5 at saturation 0 becomes 127 / 255,
    // so converting the result back does not return exactly 0.5.
    const RGBColor bytes = RGBColor::fromHSV(hue, saturation, brightness);
    return ColorModel::displayP3ToSrgb(bytes.red / 255.0, bytes.green / 255.0, bytes.blue / 255.0);
}

QString hexDigits(const QColor &color)
{
    if (!color.isValid())
        return QStringLiteral("FFFFFF");
    // QColor keeps 16-bit components; the 8-bit value truncated toward zero
    // is computed exactly in integers (128/255 survives, 0.5 gives 127).
    const QRgba64 c = color.toRgb().rgba64();
    auto byte = [](quint16 v) { return int(quint32(v) * 255u / 65535u); };
    return QStringLiteral("%1%2%3")
        .arg(byte(c.red()), 2, 16, QLatin1Char('0'))
        .arg(byte(c.green()), 2, 16, QLatin1Char('0'))
        .arg(byte(c.blue()), 2, 16, QLatin1Char('0'))
        .toUpper();
}

QString hexString(const QColor &color)
{
    return QLatin1Char('#') + hexDigits(color);
}

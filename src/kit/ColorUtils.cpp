/*
 * Reads hexadecimal colour text in a lenient and a strict way, adjusts grey and alpha, and picks a
 * readable title colour. colorFromHexString accepts six characters of any kind and falls back to
 * grey, while hexColorValue parses a signed integer and falls back to black. readableTitleOn
 * builds on contrastRatio, which compares the luminance of two colours. The functions share no
 * state.
 */
#include "kit/ColorUtils.h"

#include <algorithm>
#include <cmath>

#include <limits>

namespace {

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    return -1;
}

// Reads hexadecimal digits from the start of `text` (after an optional
// "0x"), stopping at the first character that is not one.
quint64 scanLeadingHex(const QString &text)
{
    qsizetype i = 0;
    // The prefix is skipped only when a digit follows it. "0X12AB" therefore reads as 0x12AB and
    // gives red 0, green 0x12, blue 0xAB.
    if (text.size() >= 2 && text[0] == u'0' && (text[1] == u'x' || text[1] == u'X')
        && text.size() > 2 && hexDigit(text[2]) >= 0)
        i = 2;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const int d = hexDigit(text[i]);
        if (d < 0)
            break;
        // The caller lets through at most six characters, so the value stays within 24 bits.
        value = (value << 4) | quint64(d);
    }
    return value;
}

} // namespace

QColor systemGrey()
{
    return QColor::fromRgbF(0.5f, 0.5f, 0.5f, 1.0f);
}

QColor colorFromHexString(const QString &text)
{
    // Trimming comes before the "#" is dropped, so a blank after it still counts: "# 80D5FF" has
    // seven characters and turns grey.
    QString s = text.trimmed().toUpper();
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    // Six user-visible characters: count grapheme-free code points, which
    // for hex text (ASCII) is the same; a surrogate pair counts once.
    if (s.toUcs4().size() != 6)
        return systemGrey();
    const quint64 v = scanLeadingHex(s);
    return QColor::fromRgbF(float((v >> 16) & 0xFF) / 255.0f, float((v >> 8) & 0xFF) / 255.0f,
                            float(v & 0xFF) / 255.0f, 1.0f);
}

QColor colorFromHexString(const QString &text, double alpha)
{
    return withAlpha(colorFromHexString(text), alpha);
}

// Unlike colorFromHexString, one bad character rejects the whole text, a "0x" prefix included.
// Short text is not expanded: "FFF" is 0x000FFF, so red 0, green 15, blue 255.
QRgb hexColorValue(const QString &text)
{
    QString s = text;
    if (s.startsWith(u'#'))
        s.remove(0, 1);
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    if (i >= s.size())
        return qRgb(0, 0, 0);
    // Magnitude must fit a signed 64-bit value (one more for the negative).
    const quint64 limit = negative ? quint64(std::numeric_limits<qint64>::max()) + 1
                                   : quint64(std::numeric_limits<qint64>::max());
    quint64 magnitude = 0;
    for (; i < s.size(); ++i) {
        const int d = hexDigit(s[i]);
        if (d < 0)
            return qRgb(0, 0, 0);
        // Tested before multiplying, so the magnitude itself cannot wrap; the subtraction leaves
        // room for the digit about to be added.
        if (magnitude > (limit - quint64(d)) / 16)
            return qRgb(0, 0, 0);
        magnitude = magnitude * 16 + quint64(d);
    }
    // Negative values take their two's complement bits: "-1" has all low 24 bits set and gives
    // white.
    const quint64 bits = negative ? (~magnitude + 1) : magnitude;
    return qRgb(int((bits >> 16) & 0xFF), int((bits >> 8) & 0xFF), int(bits & 0xFF));
}

QColor greyLevel(int g, double alpha)
{
    const float level = float(qBound(0, g, 255)) / 255.0f;
    return QColor::fromRgbF(level, level, level, float(qBound(0.0, alpha, 1.0)));
}

QColor withAlpha(const QColor &color, double alpha)
{
    QColor c = color;
    c.setAlphaF(float(qBound(0.0, alpha, 1.0)));
    return c;
}

namespace {

double linear(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

} // namespace

double contrastRatio(const QColor &a, const QColor &b)
{
    const double la = luminance(a), lb = luminance(b);
    // The brighter colour goes on top, so the argument order does not matter. The 0.05 keeps black
    // from dividing by zero: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTitleOn(const QColor &background, const QColor &page)
{
    const double a = background.alphaF();
    // Contrast is measured on what is seen, so the background is first blended over the page.
    // Half-transparent white on black shows as 0.5 grey, with about 3.8 against the dark title and
    // 4.0 against white, so white wins; a tie also gives white.
    const QColor shown = QColor::fromRgbF(float(background.redF() * a + page.redF() * (1 - a)),
                                          float(background.greenF() * a + page.greenF() * (1 - a)),
                                          float(background.blueF() * a + page.blueF() * (1 - a)));
    const QColor dark(0x26, 0x26, 0x26);
    return contrastRatio(dark, shown) > contrastRatio(QColor(Qt::white), shown) ? dark : QColor(Qt::white);
}

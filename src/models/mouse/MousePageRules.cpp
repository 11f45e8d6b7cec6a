/*
 * Turns DPI values, slider positions, typed text and track coordinates into one another and orders
 * macros, in functions that keep no state of their own. dpiToPosition() and positionToDpi() walk
 * the same equal-width segments in opposite directions, so 0 to 1000 DPI gets as much track as
 * 15000 to 26000. Results on the way back are brought to whole steps and into range, and input
 * that makes no sense ends at the lowest value.
 */
#include "models/mouse/MousePageRules.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// The segment ends of a scale: its marks with the first standing for 0.
int dpiSegmentEnd(const MousePageRules::DpiScale &scale, int i) { return i == 0 ? 0 : scale.marks.value(i); }

} // namespace

namespace MousePageRules {

const DpiScale &mouseDpiScale()
{
    static const DpiScale scale{{50, 1000, 2000, 3000, 4000, 15000, 26000}};
    return scale;
}

double dpiToPosition(int dpi, const DpiScale &scale)
{
    const int segments = int(scale.marks.size()) - 1;
    if (dpi <= 0 || segments < 1)
        return 0.0;
    if (dpi >= scale.max())
        return 1.0;
    // 1500 passes segment 0 (its end is 1000) and lands in segment 1: (1 + 500 / 1000) / 6 = 0.25.
    for (int i = 0; i < segments; ++i) {
        const int lo = dpiSegmentEnd(scale, i);
        const int hi = dpiSegmentEnd(scale, i + 1);
        if (dpi <= hi && hi > lo)
            return (i + double(dpi - lo) / double(hi - lo)) / segments;
    }
    return 1.0;
}

int positionToDpi(double position, const DpiScale &scale)
{
    const int segments = int(scale.marks.size()) - 1;
    if (segments < 1)
        return dpiMin;
    const double p = std::clamp(std::isnan(position) ? 0.0 : position, 0.0, 1.0) * segments;
    // Position 1 gives p = 6, one past the last segment; the cap keeps segment at 5, where raw
    // comes out as the top mark.
    const int segment = std::min(int(p), segments - 1);
    const int lo = dpiSegmentEnd(scale, segment);
    const int hi = dpiSegmentEnd(scale, segment + 1);
    const double raw = lo + (p - segment) * (hi - lo);
    const int rounded = int(std::lround(raw / dpiStep)) * dpiStep;
    return std::clamp(rounded, dpiMin, scale.max());
}

int enteredDpi(const QString &text, const DpiScale &scale)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return dpiMin;
    const qlonglong clamped = std::clamp<qlonglong>(v, dpiMin, scale.max());
    // Clamping first makes the cast fit; the division then drops the remainder, so 1499 gives
    // 1450.
    return int(clamped / dpiStep * dpiStep);
}

QString typedNumber(const QString &text)
{
    qint64 v = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        v = std::min<qint64>(v * 10 + (c.unicode() - '0'), dpiMax);
    }
    return QString::number(v);
}

int stepAt(double x, double width, int intervals)
{
    // Written as a negation so that a NaN width is turned away too.
    if (!(width > 0) || intervals < 1 || std::isnan(x))
        return 0;
    const double v = std::round(x / (width / intervals));
    return int(std::clamp(v, 0.0, double(intervals)));
}

int wheelSpeedAt(double x, double width) { return stepAt(x, width, wheelSpeedMax); }

int labelWidth(int textWidth) { return std::min(textWidth + 20, labelWidthMax); }

QList<MacroEntry> sortedForKey(const QList<MacroEntry> &macros, int key)
{
    auto rank = [key](const MacroEntry &m) { return m.keys.contains(key) ? 0 : (m.keys.isEmpty() ? 2 : 1); };
    QList<MacroEntry> out = macros;
    std::stable_sort(out.begin(), out.end(),
                     [&](const MacroEntry &a, const MacroEntry &b) { return rank(a) < rank(b); });
    return out;
}

} // namespace MousePageRules

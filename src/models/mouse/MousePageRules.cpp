#include "models/mouse/MousePageRules.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

constexpr std::array<int, 7> kDpiSegmentEnds{0, 1000, 2000, 3000, 4000, 15000, 26000};
constexpr int kDpiSegments = int(kDpiSegmentEnds.size()) - 1;

} // namespace

namespace MousePageRules {

double dpiToPosition(int dpi)
{
    if (dpi <= 0)
        return 0.0;
    if (dpi >= kDpiSegmentEnds.back())
        return 1.0;
    for (int i = 0; i < kDpiSegments; ++i) {
        const int lo = kDpiSegmentEnds[size_t(i)];
        const int hi = kDpiSegmentEnds[size_t(i) + 1];
        if (dpi <= hi)
            return (i + double(dpi - lo) / double(hi - lo)) / kDpiSegments;
    }
    return 1.0;
}

int positionToDpi(double position)
{
    const double p = std::clamp(position, 0.0, 1.0) * kDpiSegments;
    const int segment = std::min(int(p), kDpiSegments - 1);
    const int lo = kDpiSegmentEnds[size_t(segment)];
    const int hi = kDpiSegmentEnds[size_t(segment) + 1];
    const double raw = lo + (p - segment) * (hi - lo);
    const int rounded = int(std::lround(raw / dpiStep)) * dpiStep;
    return std::clamp(rounded, dpiMin, dpiMax);
}

int enteredDpi(const QString &text)
{
    bool ok = false;
    const qlonglong v = text.trimmed().toLongLong(&ok);
    if (!ok)
        return dpiMin;
    const qlonglong clamped = std::clamp<qlonglong>(v, dpiMin, dpiMax);
    return int(clamped / dpiStep * dpiStep);
}

int wheelSpeedAt(double x, double width)
{
    if (width <= 0)
        return 0;
    const double v = std::floor(x / width * wheelSpeedMax + 0.5);
    return int(std::clamp(v, 0.0, double(wheelSpeedMax)));
}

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

/*
 * Turns raw stick positions and held direction-pad buttons into what the preview rings draw,
 * keeping no state of its own. directionPadPosition() gives an x and y in the same raw form that
 * dot() takes, so both kinds of input can share one path.
 */
#include "gamepad/StickPreview.h"

#include "gamepad/SlotFieldWriter.h"

#include <cmath>

namespace StickPreview {

namespace B = SpecialFeatureBits;

Dot dot(Source source, int x, int y, quint32 features)
{
    const bool swapped = features & B::swapSticks;
    // Two equal truth values mean left rules: the left stick unswapped gives false == false, the
    // right stick swapped gives true == true.
    const bool leftRules = (source == Source::rightStick) == swapped;
    const bool invertX = features & (leftRules ? B::invertLeftX : B::invertRightX);
    const bool invertY = features & (leftRules ? B::invertLeftY : B::invertRightY);
    const double dx = invertX ? 127 - x : x - 127;
    const double dy = invertY ? y - 127 : 127 - y;
    Dot d;
    d.onRightRing = !leftRules;
    d.px = dx * ringRadius / 127;
    d.py = dy * ringRadius / 127;
    d.distance = std::sqrt(d.px * d.px + d.py * d.py);
    // Scaling both axes by one factor keeps the direction; x = 255 at y = 127 gives 72.57 points
    // and is pulled back to 72, while distance keeps 72.57.
    if (d.distance > ringRadius) {
        d.px *= ringRadius / d.distance;
        d.py *= ringRadius / d.distance;
    }
    return d;
}

std::pair<int, int> directionPadPosition(const QSet<QString> &held)
{
    if (held.contains(QStringLiteral("LeftUp")))
        return {0, 0};
    if (held.contains(QStringLiteral("UpRight")))
        return {254, 0};
    if (held.contains(QStringLiteral("DownLeft")))
        return {0, 254};
    if (held.contains(QStringLiteral("RightDown")))
        return {254, 254};
    const int x = held.contains(QStringLiteral("Left")) ? 0 : held.contains(QStringLiteral("Right")) ? 255 : 127;
    const int y = held.contains(QStringLiteral("Up")) ? 0 : held.contains(QStringLiteral("Down")) ? 255 : 127;
    return {x, y};
}

bool isDirectionPadButton(const QString &name)
{
    static const QSet<QString> names{QStringLiteral("Up"),     QStringLiteral("Down"),     QStringLiteral("Left"),
                                     QStringLiteral("Right"),  QStringLiteral("LeftUp"),   QStringLiteral("UpRight"),
                                     QStringLiteral("DownLeft"), QStringLiteral("RightDown")};
    return names.contains(name);
}

// All bounds are exclusive, so 119 to 135 lights nothing.
Arrows arrows(int x, int y) { return {y < 119, x < 119, y > 135, x > 135}; }

} // namespace StickPreview

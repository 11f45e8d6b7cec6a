#pragma once

#include <QSet>
#include <QString>

#include <utility>

// Where the stick page's rings show the controller's sticks and direction
// pad live, after the slot's invert and swap settings: a pure computation
// over raw positions (0-255 per axis, centre 127, smaller y is up) and the
// feature word (SpecialFeatureBits). The rings are 144 points across: a
// deflection of 127 steps is 72 points.
namespace StickPreview {

enum class Source { leftStick, rightStick, directionPad };

struct Dot {
    bool onRightRing = false;
    // The deflection in points (not limited to the ring: up to about 102
    // for a full diagonal), and the dot's offset from the ring's centre,
    // kept within the ring (radius 72); py > 0 is up.
    double distance = 0;
    double px = 0;
    double py = 0;
};

constexpr double ringRadius = 72;

// The dot of `source` at (x, y). The direction pad follows the left
// stick's rules; with the stick swap the left stick's dot goes to the right
// ring with the right stick's inversions, and the other way round.
Dot dot(Source source, int x, int y, quint32 features);

// The position the held direction-pad buttons ("Up", "LeftUp"...) stand
// for: a held diagonal gives 0 or 254 on both axes (the first of
// "LeftUp", "UpRight", "DownLeft", "RightDown"), else each axis 0 ("Left",
// "Up"), 255 ("Right", "Down") or 127.
std::pair<int, int> directionPadPosition(const QSet<QString> &held);
// Whether `name` is one of the eight direction-pad button names.
bool isDirectionPadButton(const QString &name);

// The direction-pad arrows lit by the left stick while the direction pad
// and the left stick are swapped: below 119 or above 135 on an axis.
struct Arrows {
    bool up = false;
    bool left = false;
    bool down = false;
    bool right = false;
    friend bool operator==(const Arrows &, const Arrows &) = default;
};
Arrows arrows(int x, int y);

} // namespace StickPreview

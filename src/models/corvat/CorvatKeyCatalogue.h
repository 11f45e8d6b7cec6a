#pragma once

#include "gamepad/ControllerKeyCatalogue.h"

#include <QPointF>
#include <QString>

#include <array>
#include <optional>

// The Corvat controller's keys are the shared controller keys.
using CorvatKeyType = ControllerKey;

// How a page shows one Corvat key.
struct CorvatKeyDisplay {
    // The leader line from the key's label to the key in the controller
    // picture (picture coordinates, y downwards). A point whose y is 0 is
    // absent and ends the line; the first two points share their y.
    std::array<QPointF, 4> points{};
    // The key's picture in its normal state ("mapping_..._Normal"); the key
    // pictures drop "Normal" and add their state.
    QString imageName;
    // The label group: 0 D-pad, left stick press and Select; 1 face
    // buttons, right stick press and Start; 2 right shoulder and right back
    // keys; 3 left shoulder and left back keys; 4 Home, N and turbo (no
    // line).
    quint8 group = 0;
    // The key's bit in the controller's key masks.
    quint8 index = 0;
    QString title;

    // The points of the line, up to the first absent one.
    int linePointCount() const;
    friend bool operator==(const CorvatKeyDisplay &, const CorvatKeyDisplay &) = default;
};

namespace CorvatKeys {

inline constexpr int keyCount = ControllerKeys::keyCount;

// Every key in catalogue order.
const std::array<CorvatKeyType, keyCount> &allKeys();

// The key's display on `platform`: the shared faces, except that the Switch
// titles both right shoulder keys "R" and the key PR "PR", and the star key
// shows nothing.
CorvatKeyDisplay keyConfig(CorvatKeyType key, GamepadMode platform);
// The same for the platform GamepadManager holds now (asked anew on every
// call: the platform can change between calls).
CorvatKeyDisplay keyConfig(CorvatKeyType key);

// The first key whose bit index is `index`; 29 (the turbo bit of the key
// masks) gives the first key of index 21 or 17 (Key_Turbo). Nothing for an
// index no key has.
std::optional<CorvatKeyType> keyIndexLookup(quint8 index);

// The key of a raw value; nothing past the last key.
std::optional<CorvatKeyType> fromRaw(int raw);

// The key's case name ("Key_A"), for object names.
QString caseName(CorvatKeyType key);

} // namespace CorvatKeys

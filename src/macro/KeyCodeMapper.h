#pragma once

#include "macro/KeyConfig.h"

#include <optional>

class QKeyEvent;

// Translates the keys of this computer's keyboard into KeyConfig keys.
//
// On Linux (X11 and Wayland alike) the event's native scan code is the XKB
// key code (the evdev code plus 8): it names the key's position whatever the
// layout, so left and right modifiers, the keypad and the main digits are
// told apart. Where no native code is known (other platforms, synthetic
// events without one) the Qt key and, for modifiers, the native key symbol
// decide.
class KeyCodeMapper
{
public:
    // The key at an XKB key code, or none when the code is in no table.
    static std::optional<KeyConfig> mapKeyCode(quint32 xkbKeyCode);
    // The key of a Qt key (with the native key symbol to tell left from
    // right modifiers, 0 when unknown).
    static std::optional<KeyConfig> mapQtKey(int qtKey, quint32 nativeVirtualKey, bool keypad);
    // The key of an event: by native scan code first, then by Qt key.
    static std::optional<KeyConfig> mapEvent(const QKeyEvent &event);
};

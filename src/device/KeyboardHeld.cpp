#include "device/KeyboardHeld.h"

KeyboardHeld::KeyboardHeld(QObject *keyboard) : QObject(keyboard) {}

KeyboardHeld *KeyboardHeld::find(const QObject *keyboard)
{
    return keyboard ? keyboard->findChild<KeyboardHeld *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

KeyboardHeld *KeyboardHeld::of(QObject *keyboard)
{
    if (!keyboard)
        return nullptr;
    if (KeyboardHeld *found = find(keyboard))
        return found;
    return new KeyboardHeld(keyboard);
}

std::optional<KeyboardMappingInfo> KeyboardHeld::profileOf(const QObject *keyboard)
{
    const KeyboardHeld *held = find(keyboard);
    return held ? held->profile : std::nullopt;
}

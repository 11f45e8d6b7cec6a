#include "device/KeyboardHeld.h"

#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"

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

KeyboardMappingInfo &KeyboardHeld::shownProfile(DeviceHub *hub)
{
    if (!hub)
        hub = DeviceHub::shared();
    return recordOf(hub && hub->connectedPavlinKBDevice ? static_cast<QObject *>(hub->connectedPavlinKBDevice.get())
                                                        : static_cast<QObject *>(hub));
}

KeyboardMappingInfo &KeyboardHeld::recordOf(QObject *keyboard)
{
    static KeyboardMappingInfo none;
    KeyboardHeld *held = of(keyboard);
    if (!held) {
        none = KeyboardMappingInfo::defaultConfig();
        return none;
    }
    if (!held->profile)
        held->profile = KeyboardMappingInfo::defaultConfig();
    return *held->profile;
}

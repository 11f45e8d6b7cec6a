#include "models/corvat/CorvatProfile.h"

#include "models/corvat/CorvatKeyCatalogue.h"

#include "gamepad/KSaveGamepadData.h"

#include "device/GamepadManager.h"

namespace CorvatProfile {

namespace {

using K = CorvatKeyType;

int g_variant = 1;

KeyMap functionOf(K key)
{
    switch (key) {
    case K::Key_A: return KeyMap::K_A;
    case K::Key_B: return KeyMap::K_B;
    case K::Key_X: return KeyMap::K_X;
    case K::Key_Y: return KeyMap::K_Y;
    case K::Key_L: return KeyMap::K_L1;
    case K::Key_L2: return KeyMap::K_L2;
    case K::Key_LeftJoy: return KeyMap::K_L3;
    case K::Key_R: return KeyMap::K_R1;
    case K::Key_R2: return KeyMap::K_R2;
    case K::Key_RightJoy: return KeyMap::K_R3;
    case K::Key_Reduce: return KeyMap::K_Select;
    case K::Key_Add: return KeyMap::K_Start;
    case K::Key_Home: return KeyMap::K_Home;
    case K::Key_Up: return KeyMap::K_Up;
    case K::Key_Down: return KeyMap::K_Down;
    case K::Key_Left: return KeyMap::K_Left;
    case K::Key_Right: return KeyMap::K_Right;
    case K::Key_R4: return KeyMap::K_P4;
    case K::Key_L4: return KeyMap::K_P3;
    case K::Key_PR: return KeyMap::K_P1;
    case K::Key_PL: return KeyMap::K_P2;
    case K::Key_N: return KeyMap::K_N;
    case K::Key_Star: return KeyMap::K_N;
    case K::Key_Turbo: return KeyMap::K_Turbo;
    }
    return KeyMap::K_N;
}

// The label groups 0 and 1 are the front's left and right columns; the
// shoulder and back keys (2 and 3) are drawn on the back picture, whose
// left column holds the right-hand keys; a key without a line or picture
// is never drawn.
KeyPlacement placementOf(const CorvatKeyDisplay &d)
{
    if (d.linePointCount() == 0 || d.imageName.isEmpty())
        return KeyPlacement::hidden;
    switch (d.group) {
    case 0: return KeyPlacement::frontLeft;
    case 1: return KeyPlacement::frontRight;
    case 2: return KeyPlacement::backLeft;
    case 3: return KeyPlacement::backRight;
    default: return KeyPlacement::hidden;
    }
}

KeyConfigInfo keyConfigInfo(int key, GamepadMode platform)
{
    const auto k = CorvatKeys::fromRaw(key);
    if (!k)
        return {};
    const CorvatKeyDisplay d = CorvatKeys::keyConfig(*k, platform);
    KeyConfigInfo info;
    info.k1 = d.points[0];
    info.k2 = d.points[1];
    info.k3 = d.points[2];
    info.k4 = d.points[3];
    info.imageName = d.imageName;
    info.placement = placementOf(d);
    info.keyMap = functionOf(*k);
    info.title = d.title;
    return info;
}

} // namespace

ControllerKeyCatalogue::DefaultKeys defaultKeys()
{
    using M = KeyMap;
    static const M table[MapKeyRecord::keyCount] = {
        M::K_A,      M::K_B,     M::K_X,    M::K_Y,    M::K_L1,   M::K_R1,    M::K_L2,    M::K_R2,
        M::K_L3,     M::K_R3,    M::K_Select, M::K_Start, M::K_Star, M::K_Home, M::K_Up,   M::K_Down,
        M::K_Left,   M::K_Right, M::K_P1,   M::K_P2,   M::K_P3,   M::K_P4};
    ControllerKeyCatalogue::DefaultKeys out{};
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = quint32(rawValue(table[i]));
    return out;
}

const ControllerKeyCatalogue &catalogue()
{
    static const ControllerKeyCatalogue c = [] {
        ControllerKeyCatalogue cat;
        cat.keyCount = CorvatKeys::keyCount;
        cat.keyName = [](int key) {
            const auto k = CorvatKeys::fromRaw(key);
            return k ? CorvatKeys::caseName(*k) : QString();
        };
        cat.keyConfig = keyConfigInfo;
        cat.defaultKeys = [](GamepadMode) { return defaultKeys(); };
        cat.positionAlias = [](KeyMap f) {
            return f == KeyMap::K_Turbo || f == KeyMap::K_ScreenShot ? KeyMap::K_Star : f;
        };
        return cat;
    }();
    return c;
}

ControllerFieldProfile fields()
{
    ControllerFieldProfile p;
    p.blockLength = 1592;
    p.rumble = {116, 12};
    p.stickRanges = {152, 8};
    p.triggerRanges = {176, 8};
    p.specialFeatures = {200, 8};
    p.keyMap = {228, 92};
    p.featureCrc = false;
    p.keys = &catalogue();
    p.resumePollAfterMs = 500;
    p.slotRecord = []() -> ControllerSlotBase & { return KSaveGamepadData::shared().currentCorvatConfig; };
    p.keyMapRecord = []() -> MapKeyRecord & { return KSaveGamepadData::shared().currentCorvatConfig.mapKey; };
    p.squaredRumbleTest = false;
    return p;
}

int variant() { return g_variant; }

void setVariant(int variant) { g_variant = variant; }

QString frontPicture()
{
    switch (g_variant) {
    case 3: return QStringLiteral("Cobbet-Map-x");
    case 2: return QStringLiteral("Cobbet-Map-m");
    default: return QStringLiteral("Cobbet-map-正面");
    }
}

QString backPicture()
{
    const bool bluetooth = GamepadManager::shared().currentPlatform == GamepadMode::dinputMode;
    switch (g_variant) {
    case 3: return bluetooth ? QStringLiteral("cobbet-x-bt") : QStringLiteral("cobbet-x-2.4");
    case 2: return bluetooth ? QStringLiteral("cobbet-m-bt") : QStringLiteral("cobbet-m-2.4");
    default: return bluetooth ? QStringLiteral("Cobbet-map-蓝牙") : QStringLiteral("Cobbet-map-2.4G");
    }
}

QString triggerPicture()
{
    switch (g_variant) {
    case 3: return QStringLiteral("Cobbet-Trigger-x");
    case 2: return QStringLiteral("Cobbet-Trigger-m");
    default: return QStringLiteral("Cobbet-扳机");
    }
}

} // namespace CorvatProfile

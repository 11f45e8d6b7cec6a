/*
 * Describes the controller to the shared pages as plain data and callbacks. fields() joins the
 * byte layout of the block with accessors into the singleton's edited slot, and points at
 * catalogue(), which turns key numbers into names, placements and functions. The picture functions
 * choose names from variant() and, for the back, the current platform. The edition lives in
 * GamepadManager, so setVariant has to run before the pictures are asked for if they are to match.
 */
#include "models/corvat/CorvatProfile.h"

#include "models/corvat/CorvatKeyCatalogue.h"

#include "models/corvat/CorvatModel.h"
#include "gamepad/KSaveGamepadData.h"

#include "device/GamepadManager.h"
#include "kit/KOpenConfigView.h"

namespace CorvatProfile {

namespace {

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

KeyConfigInfo keyInfoOf(int key, GamepadMode platform)
{
    const auto k = CorvatKeys::fromRaw(key);
    if (!k)
        return {};
    return keyConfigInfo(CorvatKeys::keyConfig(*k, platform));
}

} // namespace

// The order of allKeyMaps() matters here, since the bit index is used as a position in it: index
// 29 is looked up, index 30 already gives K_N.
KeyConfigInfo keyConfigInfo(const CorvatKeyDisplay &d)
{
    KeyConfigInfo info;
    info.k1 = d.points[0];
    info.k2 = d.points[1];
    info.k3 = d.points[2];
    info.k4 = d.points[3];
    info.imageName = d.imageName;
    info.placement = placementOf(d);
    // Bit indices name KeyMap cases; only the cases up to 29 are button
    // bits (the N and star keys have none and produce K_N).
    info.keyMap = d.index < 30 ? allKeyMaps()[d.index] : KeyMap::K_N;
    info.title = d.title;
    return info;
}

ControllerKeyCatalogue::DefaultKeys defaultKeys()
{
    using M = KeyMap;
    // The place in the table is the key-map position: entry 0 is K_A, entry 12 K_Star and entry 21
    // K_P4. Leaving one out shifts those after it and still compiles, with the last entry
    // zero-initialised.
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
    // Built once on first use and kept for the rest of the run, which fields() relies on when it
    // stores the address.
    static const ControllerKeyCatalogue c = [] {
        ControllerKeyCatalogue cat;
        cat.keyCount = CorvatKeys::keyCount;
        cat.keyName = [](int key) {
            const auto k = CorvatKeys::fromRaw(key);
            return k ? CorvatKeys::caseName(*k) : QString();
        };
        cat.keyConfig = keyInfoOf;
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
    // The key array begins 4 bytes into the 92-byte mapKey entry, hence 228 and not 224. For slot
    // 2 it starts at 228 + 2 x 92 = 412, and that entry ends at 500, where the macro table begins.
    p.keyMap = {228, 92};
    p.featureCrc = false;
    p.keys = &catalogue();
    p.resumePollAfterMs = 500;
    // These accessors return references into the singleton, so copies of the profile still edit
    // the same slot.
    p.slotRecord = []() -> ControllerSlotBase & { return CorvatConfigData::shared().currentCorvatConfig; };
    p.keyMapRecord = []() -> MapKeyRecord & { return CorvatConfigData::shared().currentCorvatConfig.mapKey; };
    p.slotOwner = []() -> EditedSlotOwner & { return CorvatConfigData::shared().currentOwner; };
    p.squaredRumbleTest = false;
    return p;
}

int variant()
{
    // A page under test may name the variant itself.
    if (KOpenConfigView::typeCobbetProvider)
        return KOpenConfigView::typeCobbetProvider();
    const int edition = GamepadManager::shared().corvatEditionNumber;
    // Edition 0 counts as variant 1, while 2 and 3 pass through unchanged.
    return edition == 0 ? 1 : edition;
}

void setVariant(int variant) { GamepadManager::shared().corvatEditionNumber = variant; }

// CorvatMacroTab::pictures lists the same front and back names, so a rename has to be made in both
// places.
QString frontPicture()
{
    switch (variant()) {
    case 3: return QStringLiteral("Cobbet-Map-x");
    case 2: return QStringLiteral("Cobbet-Map-m");
    default: return QStringLiteral("Cobbet-map-正面");
    }
}

QString backPicture()
{
    const bool bluetooth = GamepadManager::shared().currentPlatform == GamepadMode::dinputMode;
    switch (variant()) {
    case 3: return bluetooth ? QStringLiteral("cobbet-x-bt") : QStringLiteral("cobbet-x-2.4");
    case 2: return bluetooth ? QStringLiteral("cobbet-m-bt") : QStringLiteral("cobbet-m-2.4");
    default: return bluetooth ? QStringLiteral("Cobbet-map-蓝牙") : QStringLiteral("Cobbet-map-2.4G");
    }
}

QString triggerPicture()
{
    switch (variant()) {
    case 3: return QStringLiteral("Cobbet-Trigger-x");
    case 2: return QStringLiteral("Cobbet-Trigger-m");
    default: return QStringLiteral("Cobbet-扳机");
    }
}

} // namespace CorvatProfile

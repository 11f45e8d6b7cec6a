/*
 * Supplies the Lunden's keys to the shared controller pages: a fixed table gives each key its
 * place, connector line and function, and ControllerKeys adds pictures and titles. keyConfig()
 * joins the two for a platform, applying the XInput face key swap, while defaultKeys() and
 * defaultSlot() give the matching default assignments. catalogue() bundles these functions for the
 * shared pages, and a static initialiser hooks the same records into CustomImageView.
 */
#include "models/lunden/LundenKeyCatalogue.h"

#include "device/GamepadManager.h"
#include "gamepad/views/CustomImageView.h"

#include <array>

namespace LundenKeyCatalogue {

namespace {

using K = KeyMap;
using P = KeyPlacement;

// What differs on the Lunden: where each key is drawn, its connector line
// and the function it produces by default.
struct Row {
    K keyMap;
    P placement;
    std::array<QPointF, 4> points;
};

// Indexed by the numeric value of LundenKeyType, so the rows must stay in that enum's order; a row
// moved or inserted out of order gives every key after it the wrong line and function. Points left
// out of a row stay at (0, 0): K_A names two, so its k3 and k4 are both (0, 0).
const std::array<Row, keyCount> &rows()
{
    // A function-local static is built at the first call, so the table is ready even for code that
    // runs during static initialisation.
    static const std::array<Row, keyCount> table{{
        {K::K_A, P::frontRight, {QPointF(836, 383), QPointF(733, 383)}},
        {K::K_B, P::frontRight, {QPointF(836, 494), QPointF(739, 494), QPointF(683, 433)}},
        {K::K_X, P::frontRight, {QPointF(836, 328), QPointF(690, 328), QPointF(685, 334)}},
        {K::K_Y, P::frontRight, {QPointF(836, 439), QPointF(727, 439), QPointF(676, 383), QPointF(657, 383)}},
        {K::K_L1, P::backRight, {QPointF(836, 328), QPointF(733, 328)}},
        {K::K_L2, P::backRight, {QPointF(836, 383), QPointF(711, 383), QPointF(678, 345)}},
        {K::K_L3, P::frontLeft, {QPointF(0, 602), QPointF(198, 602), QPointF(226, 570), QPointF(226, 472)}},
        {K::K_R1, P::backLeft, {QPointF(0, 327), QPointF(105, 327)}},
        {K::K_R2, P::backLeft, {QPointF(0, 382), QPointF(126, 382), QPointF(159, 344)}},
        {K::K_R3, P::frontRight, {QPointF(836, 547), QPointF(638, 547), QPointF(610, 515), QPointF(610, 472)}},
        {K::K_Select, P::frontLeft, {QPointF(0, 272), QPointF(170, 272), QPointF(254, 369)}},
        {K::K_Start, P::frontRight, {QPointF(836, 272), QPointF(666, 272), QPointF(582, 369)}},
        {K::K_Home, P::hidden, {}},
        {K::K_Up, P::frontLeft, {QPointF(0, 327), QPointF(148, 327), QPointF(161, 342)}},
        {K::K_Down, P::frontLeft, {QPointF(0, 492), QPointF(101, 492), QPointF(163, 420)}},
        {K::K_Left, P::frontLeft, {QPointF(0, 382), QPointF(126, 382)}},
        {K::K_Right, P::frontLeft, {QPointF(0, 437), QPointF(113, 437), QPointF(160, 383), QPointF(177, 383)}},
        {K::K_P4, P::backLeft, {QPointF(0, 272), QPointF(199, 272), QPointF(223, 300)}},
        {K::K_P3, P::backRight, {QPointF(836, 272), QPointF(638, 272), QPointF(614, 300)}},
        {K::K_P1, P::backLeft, {QPointF(0, 437), QPointF(161, 437)}},
        {K::K_P2, P::backRight, {QPointF(836, 439), QPointF(676, 439)}},
        {K::K_N, P::hidden, {}},
        {K::K_Turbo, P::frontLeft, {QPointF(0, 547), QPointF(101, 547), QPointF(163, 475)}},
        {K::K_Turbo, P::hidden, {}},
    }};
    return table;
}

const Row *row(LundenKeyType key)
{
    // Converting to an unsigned index lets one comparison reject both ends, because a negative
    // value would become a very large one. Callers get nullptr for a key outside the table.
    const auto i = std::size_t(key);
    return i < rows().size() ? &rows()[i] : nullptr;
}

// Under XInput a face key trades picture and function with its partner
// (A with B, X with Y) and keeps its title.
LundenKeyType xinputPartner(LundenKeyType key)
{
    using LK = LundenKeyType;
    // The swap is its own inverse: A gives B and B gives A. Keys other than the four face keys
    // come back unchanged, so the result is in the table whenever the argument is.
    switch (key) {
    case LK::Key_A: return LK::Key_B;
    case LK::Key_B: return LK::Key_A;
    case LK::Key_X: return LK::Key_Y;
    case LK::Key_Y: return LK::Key_X;
    default: return key;
    }
}

// The shared pages' key pictures show the Lunden keys.
const bool registeredLundenKeyCatalogue = [] {
    // Runs once during static initialisation; the constant exists only to trigger it. The lambda
    // itself runs at each lookup, so the picture follows the platform current at that moment.
    CustomImageView::keyTable() = [](quint8 key) -> KeyDisplayRecord {
        // The argument is a raw number, so a value beyond the last key yields an empty record
        // instead of reaching the table.
        if (key >= keyCount)
            return {};
        const KeyConfigInfo c = keyConfig(LundenKeyType(key));
        return {c.imageName, c.title};
    };
    return true;
}();

} // namespace

QString keyName(LundenKeyType key) { return ControllerKeys::name(key); }

// Position and title come from `key`, picture and function from `shown`. For Key_A under XInput
// the line still starts at (836, 383) and the title is Key_A's, but the picture is Key_B's and the
// function K_B. On other platforms both are the same key. A key outside the table gives an empty
// record.
KeyConfigInfo keyConfig(LundenKeyType key, GamepadMode platform)
{
    const Row *r = row(key);
    if (!r)
        return {};
    const LundenKeyType shown = platform == GamepadMode::xinputMode ? xinputPartner(key) : key;
    const ControllerKeyFace face = ControllerKeys::face(key, platform);
    KeyConfigInfo info;
    info.k1 = r->points[0];
    info.k2 = r->points[1];
    info.k3 = r->points[2];
    info.k4 = r->points[3];
    info.imageName = ControllerKeys::face(shown, platform).imageName();
    info.placement = r->placement;
    // Indexed without a second range check: `key` passed row() above, and its partner is either
    // itself or another face key.
    info.keyMap = rows()[std::size_t(shown)].keyMap;
    info.title = face.titleText();
    return info;
}

KeyConfigInfo keyConfig(LundenKeyType key) { return keyConfig(key, GamepadManager::shared().currentPlatform); }

ControllerKeyCatalogue::DefaultKeys defaultKeys(GamepadMode platform)
{
    // The Switch table is the generic one; every other platform's is the
    // XInput one (face keys swapped, the turbo key at the star).
    return GamepadSlotConfig::defaultKeyMap(platform == GamepadMode::switchMode ? GamepadMode::switchMode
                                                                                : GamepadMode::xinputMode);
}

GamepadSlotConfig defaultSlot(GamepadMode platform)
{
    GamepadSlotConfig slot = GamepadSlotConfig::defaultConfig(platform);
    // Only the key table is replaced; the other fields keep the values of the generic default
    // slot. The generic table may differ from the Lunden's, so this must come after
    // defaultConfig().
    slot.mapKey.key = defaultKeys(platform);
    return slot;
}

std::optional<LundenKeyType> keyProducing(KeyMap function, GamepadMode platform)
{
    // The search works on plain key numbers; a hit is cast back to the key type and a miss stays
    // nullopt.
    const auto key = catalogue().keyProducing(function, platform);
    return key ? std::optional(LundenKeyType(*key)) : std::nullopt;
}

const ControllerKeyCatalogue &catalogue()
{
    // One instance lives until the program ends, so the profiles can keep its address. The lambdas
    // capture nothing and convert between the shared pages' int keys and LundenKeyType.
    static const ControllerKeyCatalogue c{
        .keyCount = keyCount,
        .keyName = [](int key) { return keyName(LundenKeyType(key)); },
        .keyConfig = [](int key, GamepadMode platform) { return keyConfig(LundenKeyType(key), platform); },
        .defaultKeys = [](GamepadMode platform) { return defaultKeys(platform); },
    };
    return c;
}

} // namespace LundenKeyCatalogue

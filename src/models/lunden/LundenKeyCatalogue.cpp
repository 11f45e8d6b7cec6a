#include "models/lunden/LundenKeyCatalogue.h"

#include "device/GamepadManager.h"
#include "gamepad/views/CustomImageView.h"
#include "platform/Localizer.h"

#include <array>

namespace LundenKeyCatalogue {

namespace {

using K = KeyMap;
using P = KeyPlacement;

// Platform columns of the key table.
enum Column { Switch = 0, Xbox = 1, Other = 2 };

Column column(GamepadMode platform)
{
    if (platform == GamepadMode::switchMode)
        return Switch;
    if (platform == GamepadMode::xinputMode)
        return Xbox;
    return Other;
}

struct Row {
    const char *name;
    std::array<const char *, 3> title; // Switch, Xbox, other
    std::array<const char *, 3> image;
    std::array<K, 3> keyMap;
    P placement;
    std::array<QPointF, 4> points;
};

// A title that is a string-table key rather than text of its own.
constexpr const char *kTurbo = "连发";

const std::array<Row, keyCount> &rows()
{
    static const std::array<Row, keyCount> table{{
        {"Key_A", {"A", "A", "A"}, {"mapping_A_Normal", "mapping_B_Normal", "mapping_A_Normal"},
         {K::K_A, K::K_B, K::K_A}, P::frontRight, {QPointF(836, 383), QPointF(733, 383)}},
        {"Key_B", {"B", "B", "B"}, {"mapping_B_Normal", "mapping_A_Normal", "mapping_B_Normal"},
         {K::K_B, K::K_A, K::K_B}, P::frontRight, {QPointF(836, 494), QPointF(739, 494), QPointF(683, 433)}},
        {"Key_X", {"X", "X", "X"}, {"mapping_X_Normal", "mapping_Y_Normal", "mapping_X_Normal"},
         {K::K_X, K::K_Y, K::K_X}, P::frontRight, {QPointF(836, 328), QPointF(690, 328), QPointF(685, 334)}},
        {"Key_Y", {"Y", "Y", "Y"}, {"mapping_Y_Normal", "mapping_X_Normal", "mapping_Y_Normal"},
         {K::K_Y, K::K_X, K::K_Y}, P::frontRight,
         {QPointF(836, 439), QPointF(727, 439), QPointF(676, 383), QPointF(657, 383)}},
        {"Key_L", {"L1", "L1", "L1"}, {"mapping_L_Normal", "mapping_L1_Normal", "mapping_L1_Normal"},
         {K::K_L1, K::K_L1, K::K_L1}, P::backRight, {QPointF(836, 328), QPointF(733, 328)}},
        {"Key_L2", {"L2", "L2", "L2"}, {"mapping_ZL_Normal", "mapping_L2_Normal", "mapping_L2_Normal"},
         {K::K_L2, K::K_L2, K::K_L2}, P::backRight, {QPointF(836, 383), QPointF(711, 383), QPointF(678, 345)}},
        {"Key_LeftJoy", {"L3", "L3", "L3"}, {"mapping_L3_Normal", "mapping_L3_Normal", "mapping_L3_Normal"},
         {K::K_L3, K::K_L3, K::K_L3}, P::frontLeft,
         {QPointF(0, 602), QPointF(198, 602), QPointF(226, 570), QPointF(226, 472)}},
        {"Key_R", {"R1", "R1", "R1"}, {"mapping_R_Normal", "mapping_R1_Normal", "mapping_R1_Normal"},
         {K::K_R1, K::K_R1, K::K_R1}, P::backLeft, {QPointF(0, 327), QPointF(105, 327)}},
        {"Key_R2", {"R2", "R2", "R2"}, {"mapping_ZR_Normal", "mapping_R2_Normal", "mapping_R2_Normal"},
         {K::K_R2, K::K_R2, K::K_R2}, P::backLeft, {QPointF(0, 382), QPointF(126, 382), QPointF(159, 344)}},
        {"Key_RightJoy", {"R3", "R3", "R3"}, {"mapping_R3_Normal", "mapping_R3_Normal", "mapping_R3_Normal"},
         {K::K_R3, K::K_R3, K::K_R3}, P::frontRight,
         {QPointF(836, 547), QPointF(638, 547), QPointF(610, 515), QPointF(610, 472)}},
        {"Key_Reduce", {"Select", "Select", "Select"},
         {"mapping_Select_Normal", "mapping_View_Normal", "mapping_Select_Normal"},
         {K::K_Select, K::K_Select, K::K_Select}, P::frontLeft,
         {QPointF(0, 272), QPointF(170, 272), QPointF(254, 369)}},
        {"Key_Add", {"Start", "Start", "Start"}, {"mapping_Start_Normal", "mapping_Menu_Normal", "mapping_Start_Normal"},
         {K::K_Start, K::K_Start, K::K_Start}, P::frontRight,
         {QPointF(836, 272), QPointF(666, 272), QPointF(582, 369)}},
        {"Key_Home", {"N", "N", "N"}, {"mapping_Home_Normal", "mapping_Home_Normal", "mapping_Home_Normal"},
         {K::K_Home, K::K_Home, K::K_Home}, P::hidden, {}},
        {"Key_Up", {"Up", "Up", "Up"}, {"mapping_Up_Normal", "mapping_Up_Normal", "mapping_Up_Normal"},
         {K::K_Up, K::K_Up, K::K_Up}, P::frontLeft, {QPointF(0, 327), QPointF(148, 327), QPointF(161, 342)}},
        {"Key_Down", {"Down", "Down", "Down"}, {"mapping_Down_Normal", "mapping_Down_Normal", "mapping_Down_Normal"},
         {K::K_Down, K::K_Down, K::K_Down}, P::frontLeft,
         {QPointF(0, 492), QPointF(101, 492), QPointF(163, 420)}},
        {"Key_Left", {"Left", "Left", "Left"}, {"mapping_Left_Normal", "mapping_Left_Normal", "mapping_Left_Normal"},
         {K::K_Left, K::K_Left, K::K_Left}, P::frontLeft, {QPointF(0, 382), QPointF(126, 382)}},
        {"Key_Right", {"Right", "Right", "Right"},
         {"mapping_Right_Normal", "mapping_Right_Normal", "mapping_Right_Normal"},
         {K::K_Right, K::K_Right, K::K_Right}, P::frontLeft,
         {QPointF(0, 437), QPointF(113, 437), QPointF(160, 383), QPointF(177, 383)}},
        {"Key_R4", {"P4", "P4", "P4"}, {"mapping_Null_Normal", "mapping_Null_Normal", "mapping_Null_Normal"},
         {K::K_P4, K::K_P4, K::K_P4}, P::backLeft, {QPointF(0, 272), QPointF(199, 272), QPointF(223, 300)}},
        {"Key_L4", {"P3", "P3", "P3"}, {"mapping_Null_Normal", "mapping_Null_Normal", "mapping_Null_Normal"},
         {K::K_P3, K::K_P3, K::K_P3}, P::backRight, {QPointF(836, 272), QPointF(638, 272), QPointF(614, 300)}},
        {"Key_PR", {"P1", "P1", "P1"}, {"mapping_Null_Normal", "mapping_Null_Normal", "mapping_Null_Normal"},
         {K::K_P1, K::K_P1, K::K_P1}, P::backLeft, {QPointF(0, 437), QPointF(161, 437)}},
        {"Key_PL", {"P2", "P2", "P2"}, {"mapping_Null_Normal", "mapping_Null_Normal", "mapping_Null_Normal"},
         {K::K_P2, K::K_P2, K::K_P2}, P::backRight, {QPointF(836, 439), QPointF(676, 439)}},
        {"Key_N", {"N", "N", "N"}, {"mapping_Null_Normal", "mapping_Null_Normal", "mapping_Null_Normal"},
         {K::K_N, K::K_N, K::K_N}, P::hidden, {}},
        {"Key_Star", {"Star", kTurbo, kTurbo},
         {"mapping_Screenshot_Normal", "mapping_Share_Normal", "mapping_Share_Normal"},
         {K::K_Turbo, K::K_Turbo, K::K_Turbo}, P::frontLeft,
         {QPointF(0, 547), QPointF(101, 547), QPointF(163, 475)}},
        {"Key_Turbo", {kTurbo, kTurbo, kTurbo}, {"mapping_Share_Normal", "mapping_Share_Normal", "mapping_Share_Normal"},
         {K::K_Turbo, K::K_Turbo, K::K_Turbo}, P::hidden, {}},
    }};
    return table;
}

const Row *row(LundenKeyType key)
{
    const auto i = std::size_t(key);
    return i < rows().size() ? &rows()[i] : nullptr;
}

QString titleText(const char *title)
{
    const QString t = QString::fromUtf8(title);
    return t == QString::fromUtf8(kTurbo) ? L(t) : t;
}

// The shared pages' key pictures show the Lunden keys.
const bool registeredLundenKeyCatalogue = [] {
    CustomImageView::keyTable() = [](quint8 key) -> KeyDisplayRecord {
        if (key >= keyCount)
            return {};
        const KeyConfigInfo c = keyConfig(LundenKeyType(key));
        return {c.imageName, c.title};
    };
    return true;
}();

} // namespace

QString keyName(LundenKeyType key)
{
    const Row *r = row(key);
    return r ? QString::fromLatin1(r->name) : QString();
}

KeyConfigInfo keyConfig(LundenKeyType key, GamepadMode platform)
{
    const Row *r = row(key);
    if (!r)
        return {};
    const Column c = column(platform);
    KeyConfigInfo info;
    info.k1 = r->points[0];
    info.k2 = r->points[1];
    info.k3 = r->points[2];
    info.k4 = r->points[3];
    info.imageName = QString::fromLatin1(r->image[c]);
    info.placement = r->placement;
    info.keyMap = r->keyMap[c];
    info.title = titleText(r->title[c]);
    return info;
}

KeyConfigInfo keyConfig(LundenKeyType key) { return keyConfig(key, GamepadManager::shared().currentPlatform); }

ControllerKeyCatalogue::DefaultKeys defaultKeys(GamepadMode platform)
{
    return GamepadSlotConfig::defaultKeyMap(platform);
}

std::optional<LundenKeyType> keyProducing(KeyMap function, GamepadMode platform)
{
    const auto key = catalogue().keyProducing(function, platform);
    return key ? std::optional(LundenKeyType(*key)) : std::nullopt;
}

const ControllerKeyCatalogue &catalogue()
{
    static const ControllerKeyCatalogue c{
        .keyCount = keyCount,
        .keyName = [](int key) { return keyName(LundenKeyType(key)); },
        .keyConfig = [](int key, GamepadMode platform) { return keyConfig(LundenKeyType(key), platform); },
        .defaultKeys = [](GamepadMode platform) { return defaultKeys(platform); },
    };
    return c;
}

} // namespace LundenKeyCatalogue

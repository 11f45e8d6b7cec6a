#include "models/gassin/SGassinMacroKeys.h"

#include "device/GamepadSlotConfig.h"
#include "platform/Localizer.h"

#include <array>

namespace SGassinMacroKeys {

namespace {

using K = KeyMap;
using P = KeyPlacement;

// One key: its name, where it is drawn, its leader line, and what it shows
// and triggers (other platforms, then X-input and Switch where they differ;
// nullptr: the same). A title "连发" is the string-table key.
struct Row {
    const char *name;
    P placement;
    std::array<QPointF, 4> points;
    const char *image;
    const char *title;
    K keyMap;
    const char *xinputImage = nullptr;
    const char *xinputTitle = nullptr;
    K xinputKeyMap = K::K_N;
    const char *switchImage = nullptr;
    const char *switchTitle = nullptr;
};

const std::array<Row, keyCount> &rows()
{
    using Q = QPointF;
    static const std::array<Row, keyCount> table{{
        {"Key_A", P::frontRight, {Q(838, 383), Q(759, 383), Q(736, 358)}, "A", "A", K::K_A, "B", "B", K::K_B},
        {"Key_B", P::frontRight, {Q(838, 493), Q(746, 493), Q(684, 425), Q(684, 411)}, "B", "B", K::K_B, "A", "A",
         K::K_A},
        {"Key_X", P::frontRight, {Q(836, 326), Q(701, 326)}, "X", "X", K::K_X, "Y", "Y", K::K_Y},
        {"Key_Y", P::frontRight, {Q(841, 438), Q(757, 438), Q(683, 357), Q(668, 358)}, "Y", "Y", K::K_Y, "X", "X",
         K::K_X},
        {"Key_L", P::backRight, {Q(827, 272), Q(664, 272)}, "L1", "L1", K::K_L1, nullptr, nullptr, K::K_N, "L", "L"},
        {"Key_L2", P::backRight, {Q(836, 326), Q(731, 326), Q(714, 306)}, "L2", "L2", K::K_L2, nullptr, nullptr,
         K::K_N, "ZL", "ZL"},
        {"Key_LeftJoy", P::frontLeft, {Q(0, 327), Q(83, 327), Q(106, 347), Q(121, 347)}, "L3", "L3", K::K_L3},
        {"Key_R", P::backLeft, {Q(0, 271), Q(165, 271)}, "R1", "R1", K::K_R1, nullptr, nullptr, K::K_N, "R", "R"},
        {"Key_R2", P::backLeft, {Q(0, 326), Q(107, 326), Q(124, 306)}, "R2", "R2", K::K_R2, nullptr, nullptr, K::K_N,
         "ZR", "ZR"},
        {"Key_RightJoy", P::frontRight, {Q(836, 547), Q(638, 547), Q(610, 515), Q(610, 475)}, "R3", "R3", K::K_R3},
        {"Key_Reduce", P::frontLeft, {Q(0, 272), Q(205, 272), Q(231, 302)}, "Select", "Select", K::K_Select, "View"},
        {"Key_Add", P::frontRight, {Q(836, 272), Q(630, 272), Q(604, 302)}, "Start", "Start", K::K_Start, "Menu"},
        {"Key_Home", P::hidden, {}, "Home", "N", K::K_Home},
        {"Key_Up", P::frontLeft, {Q(0, 382), Q(217, 382), Q(227, 394)}, "Up", "Up", K::K_Up},
        {"Key_Down", P::frontLeft, {Q(0, 492), Q(170, 492), Q(193, 466), Q(208, 466)}, "Down", "Down", K::K_Down},
        {"Key_Left", P::frontLeft, {Q(0, 437), Q(182, 437)}, "Left", "Left", K::K_Left},
        {"Key_Right", P::frontLeft, {Q(0, 547), Q(232, 547), Q(259, 515), Q(259, 457)}, "Right", "Right",
         K::K_Right},
        {"Key_R4", P::backLeft, {Q(0, 381), Q(128, 381), Q(190, 309), Q(190, 276)}, "Null", "R4", K::K_P4},
        {"Key_L4", P::backRight, {Q(836, 381), Q(709, 381), Q(648, 310), Q(648, 276)}, "Null", "L4", K::K_P3},
        {"Key_PR", P::backLeft, {Q(0, 437), Q(163, 437)}, "Null", "PR", K::K_P2},
        {"Key_PL", P::backRight, {Q(836, 439), Q(674, 439)}, "Null", "PL", K::K_P1},
        {"Key_N", P::hidden, {}, "Null", "N", K::K_N},
        // No picture and no line: never drawn.
        {"Key_Star", P::hidden, {}, "", "", K::K_N},
        {"Key_Turbo", P::hidden, {}, "Share", "连发", K::K_Turbo},
    }};
    return table;
}

KeyConfigInfo keyConfig(int key, GamepadMode platform)
{
    if (key < 0 || key >= keyCount)
        return {};
    const Row &r = rows()[std::size_t(key)];
    const bool xinput = platform == GamepadMode::xinputMode;
    const bool sw = platform == GamepadMode::switchMode;
    const char *image = xinput && r.xinputImage ? r.xinputImage : sw && r.switchImage ? r.switchImage : r.image;
    const char *title = xinput && r.xinputTitle ? r.xinputTitle : sw && r.switchTitle ? r.switchTitle : r.title;
    KeyConfigInfo info;
    info.k1 = r.points[0];
    info.k2 = r.points[1];
    info.k3 = r.points[2];
    info.k4 = r.points[3];
    if (*image)
        info.imageName = QStringLiteral("mapping_%1_Normal").arg(QLatin1String(image));
    info.placement = r.placement;
    info.keyMap = xinput && r.xinputTitle ? r.xinputKeyMap : r.keyMap;
    info.title = QString::fromUtf8(title) == QStringLiteral("连发") ? L(QStringLiteral("连发")) : QString::fromUtf8(title);
    return info;
}

} // namespace

const ControllerKeyCatalogue &catalogue()
{
    static const ControllerKeyCatalogue c{
        .keyCount = keyCount,
        .keyName = [](int key) { return key >= 0 && key < keyCount ? QString::fromLatin1(rows()[std::size_t(key)].name)
                                                                  : QString(); },
        .keyConfig = keyConfig,
        .defaultKeys = [](GamepadMode platform) { return GamepadSlotConfig::defaultKeyMap(platform); },
    };
    return c;
}

QString frontPicture() { return QStringLiteral("Gassin-map-正面"); }

QString backPicture(GamepadMode platform)
{
    return platform == GamepadMode::dinputMode ? QStringLiteral("Cobbet-map-蓝牙") : QStringLiteral("Cobbet-map-2.4G");
}

} // namespace SGassinMacroKeys

/*
 * Answers how a control is drawn and labelled from one constant table whose row number is the
 * control's enum value. layoutInfo indexes the table directly and lets pick choose between the
 * plain text and its X-input or Switch variant, so the platform changes titles and pictures but
 * not the marker or the KeyMap. allCases lists the table's keys in order, and fromKeyMap walks
 * that list to get from a KeyMap back to a control. The only changing state read is
 * GamepadManager's current platform, in the layoutInfo overload that takes no platform.
 */
#include "models/plinket/PlinketXboxKeyType.h"

#include "device/GamepadManager.h"

namespace PlinketXboxKeys {

namespace {

using XK = PlinketXboxKeyType;

struct Row {
    XK key;
    const char *image;
    // A null variant means the plain text is used on that platform too, whereas an empty string in
    // the plain column is a real value and comes out as an empty QString.
    const char *xImage; // on X-input, when it differs
    const char *sImage; // on Switch, when it differs
    const char *title;
    const char *xTitle;
    const char *sTitle;
    KeyMap keyMap;
    // In the units of the unscaled controller drawing; a page multiplies it by its own scale. Rows
    // without a marker leave it empty.
    QRectF frame;
    const char *marker;
};

// The rows must stand in the order of the enum, because layoutInfo uses the enum value as the
// index. Key_L2, for example, has the value 5 and is the sixth row. The stick directions carry
// K_N, so they cannot be found by KeyMap.
const Row kRows[] = {
    {XK::Key_A, "mapping_A_Normal", "mapping_B_Normal", nullptr, "A", "B", nullptr, KeyMap::K_A, {120, 52, 17, 17}, "Plinket_cricle"},
    {XK::Key_B, "mapping_B_Normal", "mapping_A_Normal", nullptr, "B", "A", nullptr, KeyMap::K_B, {99, 64, 17, 17}, "Plinket_cricle"},
    {XK::Key_X, "mapping_X_Normal", "mapping_Y_Normal", nullptr, "X", "Y", nullptr, KeyMap::K_X, {120, 29, 17, 17}, "Plinket_cricle"},
    {XK::Key_Y, "mapping_Y_Normal", "mapping_X_Normal", nullptr, "Y", "X", nullptr, KeyMap::K_Y, {100, 41, 17, 17}, "Plinket_cricle"},
    {XK::Key_L, "mapping_L1_Normal", "mapping_L_Normal", nullptr, "L1", "L", nullptr, KeyMap::K_L1, {164, 30, 17, 17}, "Plinket_cricle"},
    {XK::Key_L2, "mapping_L2_Normal", nullptr, "mapping_ZL_Normal", "L2", nullptr, "ZL", KeyMap::K_L2, {164, 53, 17, 17}, "Plinket_cricle"},
    {XK::Key_LeftJoy, "mapping_L3_Normal", nullptr, nullptr, "L3", nullptr, nullptr, KeyMap::K_L3, {147, 10, 7, 7}, "Plinket_cricle"},
    {XK::Key_R, "mapping_R1_Normal", "mapping_R_Normal", nullptr, "R1", "R", nullptr, KeyMap::K_R1, {143, 29, 17, 17}, "Plinket_cricle"},
    {XK::Key_R2, "mapping_R2_Normal", nullptr, "mapping_ZR_Normal", "R2", nullptr, "ZR", KeyMap::K_R2, {143, 52, 17, 17}, "Plinket_cricle"},
    {XK::Key_RightJoy, "mapping_R3_Normal", nullptr, nullptr, "R3", nullptr, nullptr, KeyMap::K_R3, {158, 10, 7, 7}, "Plinket_cricle"},
    {XK::Key_Reduce, "mapping_Select_Normal", "mapping_View_Normal", nullptr, "SELECT", nullptr, nullptr, KeyMap::K_Select, {168, 10, 11, 6}, "Plinket_select_start"},
    {XK::Key_Add, "mapping_Start_Normal", "mapping_Menu_Normal", nullptr, "START", nullptr, nullptr, KeyMap::K_Start, {181, 10, 11, 6}, "Plinket_select_start"},
    {XK::Key_Home, "mapping_Home_Normal", nullptr, nullptr, "Home", nullptr, nullptr, KeyMap::K_Home, {}, ""},
    {XK::Key_Up, "mapping_Up_Normal", nullptr, nullptr, "Up", nullptr, nullptr, KeyMap::K_Up, {90, 87, 20, 20}, "Plinket_cricle"},
    {XK::Key_Down, "mapping_Down_Normal", nullptr, nullptr, "Down", nullptr, nullptr, KeyMap::K_Down, {60, 40, 17, 17}, "Plinket_cricle"},
    {XK::Key_Left, "mapping_Left_Normal", nullptr, nullptr, "Left", nullptr, nullptr, KeyMap::K_Left, {38, 40, 17, 17}, "Plinket_cricle"},
    {XK::Key_Right, "mapping_Right_Normal", nullptr, nullptr, "Right", nullptr, nullptr, KeyMap::K_Right, {80, 51, 17, 17}, "Plinket_cricle"},
    {XK::Key_R4, "mapping_Null_Normal", nullptr, nullptr, "P4", nullptr, nullptr, KeyMap::K_P4, {116, 73, 22, 17}, "Plinket_P4"},
    {XK::Key_L4, "mapping_Null_Normal", nullptr, nullptr, "P3", nullptr, nullptr, KeyMap::K_P3, {93, 24, 24, 18}, "Plinket_P3"},
    {XK::Key_PR, "mapping_Null_Normal", nullptr, nullptr, "P2", nullptr, nullptr, KeyMap::K_P2, {74, 79, 16, 23}, "Plinket_P2"},
    {XK::Key_PL, "mapping_Null_Normal", nullptr, nullptr, "P1", nullptr, nullptr, KeyMap::K_P1, {61, 23, 24, 18}, "Plinket_P1"},
    {XK::Key_N, "mapping_Null_Normal", nullptr, nullptr, "", nullptr, nullptr, KeyMap::K_N, {}, ""},
    {XK::Key_Star, "", nullptr, nullptr, "", nullptr, nullptr, KeyMap::K_N, {}, ""},
    {XK::Key_Turbo, "", nullptr, nullptr, "", nullptr, nullptr, KeyMap::K_N, {}, ""},
    {XK::Key_Joy_L_Up, "mapping_L_Up_Normal", nullptr, nullptr, "LS Up", nullptr, nullptr, KeyMap::K_N, {}, ""},
    {XK::Key_Joy_L_Down, "mapping_L_Down_Normal", nullptr, nullptr, "LS Down", nullptr, nullptr, KeyMap::K_N, {}, ""},
    {XK::Key_Joy_L_Left, "mapping_L_Left_Normal", nullptr, nullptr, "LS Left", nullptr, nullptr, KeyMap::K_N, {}, ""},
    {XK::Key_Joy_L_Right, "mapping_L_Right_Normal", nullptr, nullptr, "LS Right", nullptr, nullptr, KeyMap::K_N, {}, ""},
    {XK::Key_Joy_R_Up, "mapping_R_Up_Normal", nullptr, nullptr, "RS Up", nullptr, nullptr, KeyMap::K_N, {}, ""},
    {XK::Key_Joy_R_Down, "mapping_R_Down_Normal", nullptr, nullptr, "RS Down", nullptr, nullptr, KeyMap::K_N, {}, ""},
    {XK::Key_Joy_R_Left, "mapping_R_Left_Normal", nullptr, nullptr, "RS Left", nullptr, nullptr, KeyMap::K_N, {}, ""},
    {XK::Key_Joy_R_Right, "mapping_R_Right_Normal", nullptr, nullptr, "RS Right", nullptr, nullptr, KeyMap::K_N, {}, ""},
};
// Catches a row added or dropped, but not two rows swapped: the order has to be kept by hand.
static_assert(std::size(kRows) == 32);

// Falls back to the plain text when the platform has no variant. For Key_L2 the title is "ZL" on
// Switch, and "L2" on X-input because its xTitle is null.
const char *pick(const char *plain, const char *x, const char *s, GamepadMode platform)
{
    if (platform == GamepadMode::xinputMode && x)
        return x;
    if (platform == GamepadMode::switchMode && s)
        return s;
    return plain;
}

} // namespace

const QList<PlinketXboxKeyType> &allCases()
{
    // Built once on first use; the returned reference stays valid for the rest of the program, so
    // callers can iterate over it without a copy.
    static const QList<PlinketXboxKeyType> cases = [] {
        QList<PlinketXboxKeyType> l;
        for (const Row &r : kRows)
            l.append(r.key);
        return l;
    }();
    return cases;
}

PlinketXboxKeyLayout layoutInfo(PlinketXboxKeyType key, GamepadMode platform)
{
    // No range check: a number cast to the enum must lie between 0 and 31.
    const Row &r = kRows[int(key)];
    return {r.frame, QString::fromLatin1(r.marker), r.keyMap,
            QString::fromLatin1(pick(r.title, r.xTitle, r.sTitle, platform)),
            QString::fromLatin1(pick(r.image, r.xImage, r.sImage, platform))};
}

PlinketXboxKeyLayout layoutInfo(PlinketXboxKeyType key)
{
    return layoutInfo(key, GamepadManager::shared().currentPlatform);
}

std::optional<PlinketXboxKeyType> fromKeyMap(KeyMap keyMap, GamepadMode platform)
{
    // The first match wins, which matters only for K_N, since Key_N stands before the other rows
    // that carry it. The platform has no effect on the match, as keyMap has no variants.
    for (PlinketXboxKeyType k : allCases())
        if (layoutInfo(k, platform).keyMap == keyMap)
            return k;
    return std::nullopt;
}

} // namespace PlinketXboxKeys

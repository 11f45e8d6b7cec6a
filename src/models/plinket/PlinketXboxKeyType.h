#pragma once

#include "device/GamepadEnums.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <optional>

// The 32 controls the Plinket and PlinketXbox pages show, in this order.
enum class PlinketXboxKeyType {
    Key_A, Key_B, Key_X, Key_Y, Key_L, Key_L2, Key_LeftJoy, Key_R, Key_R2, Key_RightJoy,
    Key_Reduce, Key_Add, Key_Home, Key_Up, Key_Down, Key_Left, Key_Right, Key_R4, Key_L4, Key_PR,
    Key_PL, Key_N, Key_Star, Key_Turbo, Key_Joy_L_Up, Key_Joy_L_Down, Key_Joy_L_Left, Key_Joy_L_Right,
    Key_Joy_R_Up, Key_Joy_R_Down, Key_Joy_R_Left, Key_Joy_R_Right,
};

// What a page needs to draw and label one control on one platform: the
// marker drawn on the controller picture (frame and image, empty for none),
// the KeyMap bit the control stands for, its title and its mapping picture.
// On the X-input platform A/B and X/Y swap their titles and pictures (the
// KeyMap stays with the physical button); on the Switch platform the lower
// shoulder buttons are ZL and ZR.
struct PlinketXboxKeyLayout {
    QRectF markerFrame;
    QString markerImage;
    KeyMap keyMap = KeyMap::K_N;
    QString title;
    QString imageName;
};

namespace PlinketXboxKeys {

// Every case in order.
const QList<PlinketXboxKeyType> &allCases();
PlinketXboxKeyLayout layoutInfo(PlinketXboxKeyType key, GamepadMode platform);
// The same for the current platform of GamepadManager.
PlinketXboxKeyLayout layoutInfo(PlinketXboxKeyType key);
// The first case carrying `keyMap` on `platform`; nothing when none does
// (K_N gives Key_N, every case before it carrying another key).
std::optional<PlinketXboxKeyType> fromKeyMap(KeyMap keyMap, GamepadMode platform);

} // namespace PlinketXboxKeys

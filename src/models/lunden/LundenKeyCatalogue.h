#pragma once

#include "gamepad/ControllerKeyCatalogue.h"

// The 24 keys of the Lunden controller, in the order every search walks
// them. Corvat-family controllers name their keys the same way.
enum class LundenKeyType : quint8 {
    Key_A,
    Key_B,
    Key_X,
    Key_Y,
    Key_L,
    Key_L2,
    Key_LeftJoy,
    Key_R,
    Key_R2,
    Key_RightJoy,
    Key_Reduce,
    Key_Add,
    Key_Home,
    Key_Up,
    Key_Down,
    Key_Left,
    Key_Right,
    Key_R4,
    Key_L4,
    Key_PR,
    Key_PL,
    Key_N,
    Key_Star,
    Key_Turbo,
};

namespace LundenKeyCatalogue {

constexpr int keyCount = 24;

// "Key_A"...
QString keyName(LundenKeyType key);
// The display record of a key on `platform`. Under XInput the face keys
// trade picture and function (A with B, X with Y) and keep their titles;
// on the Switch the shoulder keys show their Switch pictures and the star
// key is the screenshot key.
KeyConfigInfo keyConfig(LundenKeyType key, GamepadMode platform);
// The same on GamepadManager's current platform, read at each call.
KeyConfigInfo keyConfig(LundenKeyType key);
// The default function of each key-map position on `platform`: the slot's
// own default key array (the Switch has the screenshot key at the star
// position, XInput swaps A/B and X/Y).
ControllerKeyCatalogue::DefaultKeys defaultKeys(GamepadMode platform);
// The first key producing `function` on `platform`.
std::optional<LundenKeyType> keyProducing(KeyMap function, GamepadMode platform);

// The catalogue as the shared controller pages take it.
const ControllerKeyCatalogue &catalogue();

} // namespace LundenKeyCatalogue

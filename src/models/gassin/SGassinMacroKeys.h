#pragma once

#include "gamepad/ControllerKeyCatalogue.h"

// The SGassin controller's keys as its macro page shows them: the 24 keys of
// the SGassin key catalogue in the controller's key order (Key_A ...
// Key_Turbo), placed and titled as the Corvat pages place theirs. On X-input
// the face buttons take the Xbox names (A and B, X and Y swap title, picture
// and bit while their places stay); on Switch the shoulders are titled L,
// ZL, R and ZR; the back keys R4, L4, PR and PL trigger P4, P3, P2 and P1.
namespace SGassinMacroKeys {

inline constexpr int keyCount = 24;
// Key numbers the page refers to.
enum Key : int { Key_A = 0, Key_B = 1, Key_X = 2, Key_Y = 3, Key_L = 4, Key_L2 = 5, Key_R = 7, Key_R2 = 8,
                 Key_Up = 13, Key_R4 = 17, Key_L4 = 18, Key_PR = 19, Key_PL = 20, Key_N = 21, Key_Star = 22,
                 Key_Turbo = 23 };

const ControllerKeyCatalogue &catalogue();

// The controller pictures of the macro page: the front, and the back as the
// controller is attached on `platform` (D-input: Bluetooth, else 2.4G).
QString frontPicture();
QString backPicture(GamepadMode platform);

} // namespace SGassinMacroKeys

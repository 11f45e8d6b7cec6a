#pragma once

// Three constant key sets the arcade key chooser consults: the keys it dims
// and refuses in combo mode, the stick directions its highlight and marker
// dot leave out, and the P keys whose marker dot marks the unassigned key.
// Each is built once, on first use (thread-safe), and kept for the run.

#include "device/GamepadEnums.h"
#include "models/plinket_pro/PlinketProKeyType.h"

#include <QSet>

namespace ArcadeKeySets {

// K_Up, K_Down, K_Left, K_Right, K_N, K_ScreenShot, K_Turbo.
const QSet<KeyMap> &comboForbiddenKeys();
// Key_Joy_L_Up ... Key_Joy_R_Right.
const QSet<PlinketProKeyType> &stickDirectionKeyTypes();
// Key_P1 ... Key_P5.
const QSet<PlinketProKeyType> &pKeyTypes();

} // namespace ArcadeKeySets

#pragma once

#include "gamepad/views/ControllerTabPage.h"

// The Lunden's stick, trigger and vibration tabs: the shared tabs with the
// Lunden field layout and pictures. Registered for the family "lunden".
namespace LundenTabs {

ControllerTabProfile profile();

} // namespace LundenTabs

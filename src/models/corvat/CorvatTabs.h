#pragma once

#include "gamepad/views/ControllerMappingView.h"
#include "gamepad/views/ControllerTabPage.h"

// The Corvat function page's mapping, stick, trigger and vibration tabs:
// the shared tabs with the Corvat field layout, keys and pictures (by the
// controller's variant). The live previews show the raw input (the sticks
// without inversions, the swaps only over USB), the trigger switch swaps
// LT and RT, and a held trigger plays the vibration test 0.2 s later at an
// amplitude growing linearly with the level. Registered for the family
// "corvat".
namespace CorvatTabs {

inline const QString family = QStringLiteral("corvat");

ControllerTabProfile profile();
MappingViewProfile mappingProfile();

} // namespace CorvatTabs

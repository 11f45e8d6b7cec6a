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
// The stick tab's picture (479 x 370, its sticks and direction pad where
// every Corvat front picture draws them; the S_Gassin's front picture draws
// them in the same places): the left ring 30 from the picture's left edge
// and 40 from its top, the right one centred 68 right of and 2 below the
// picture's centre.
StickPictureLayout stickLayout();

} // namespace CorvatTabs

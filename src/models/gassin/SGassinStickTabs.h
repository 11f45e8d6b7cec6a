#pragma once

#include "gamepad/views/ControllerTabPage.h"
#include "models/gassin/SGassinModel.h"

#include <QString>

// The SGassin function page's stick, trigger and vibration tabs: the
// shared tabs on the SGassin slot being edited (SGassinConfigData's
// currentSGassinConfig) and the SGassin block, registered for the family
// "gassin".
//
// Ranges and vibration levels are written without a save (the function
// page saves on leaving); a stick or trigger switch writes the feature word
// (the other tab's bits and the SOCD bits kept) and then the save. While a
// tab is shown it has the controller's key reporting on, logged under its
// source ("摇杆", "扳机", "振动"), and off around each write. The stick
// dots follow the inversions and swaps; with the direction-pad swap on,
// the pad lights the picture's arrows off USB. A held trigger plays its
// motor at level / 5 x 255, taking trigger values at most every 0.1 s.
namespace SGassinStickTabs {

inline const QString family = QStringLiteral("gassin");

// The tabs' profile; `source` names the tab in the key-reporting switches.
// Only the feature word's write is followed by the save.
ControllerTabProfile profile(const QString &source);

} // namespace SGassinStickTabs

#pragma once

#include "gamepad/SlotFieldWriter.h"
#include "gamepad/views/ControllerTabPage.h"

#include <QString>

// The SGassin function page's stick, trigger and vibration tabs: the
// shared tabs on the SGassin slot being edited (KSaveGamepadData's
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

// The SGassin block's single fields: 2768 bytes, per slot s the vibration
// field at 116 + 12s, stick ranges at 152 + 8s, trigger ranges at 176 + 8s,
// the special features at 200 + 8s (no CRC) and the key array at
// 228 + 92s; only the feature word is followed by the save.
ControllerFieldProfile fields();
ControllerTabProfile profile();

} // namespace SGassinStickTabs

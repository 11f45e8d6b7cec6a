#pragma once

#include "models/gassin/SGassinKeyCatalogue.h"
#include "models/gassin/SGassinModel.h"

#include "gamepad/ControllerKeyCatalogue.h"
#include "gamepad/SlotFieldWriter.h"

#include <QString>

// What the shared controller pages need of the SGassin controller.
namespace SGassinFieldProfile {

// The SGassin configuration block: 2768 bytes, three slots; per slot s the
// vibration field at 116 + 12s, stick ranges at 152 + 8s, trigger ranges at
// 176 + 8s, the special features at 200 + 8s (no CRC) and the key array at
// 228 + 92s. The pages edit SGassinConfigData's current SGassin slot; no
// save follows a field write (the function page saves when it is left).
// Writes switch key reporting off with `source` as the switch's source
// and on again 0.3 s after the last write, when it was on.
ControllerFieldProfile fields(const QString &source);

// The SGassin keys as the shared pages walk them: the display of each key
// on a platform, one default table for every platform (index 12 the star
// function), and the turbo and screenshot functions taking the star
// position when remapped.
const ControllerKeyCatalogue &catalogue();
// The default function of each key-map position, on every platform.
ControllerKeyCatalogue::DefaultKeys defaultKeys();

} // namespace SGassinFieldProfile

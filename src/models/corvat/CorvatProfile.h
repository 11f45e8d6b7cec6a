#pragma once

#include "models/corvat/CorvatKeyCatalogue.h"
#include "models/corvat/CorvatModel.h"

#include "gamepad/ControllerKeyCatalogue.h"
#include "gamepad/SlotFieldWriter.h"

#include <QString>

// What the shared controller pages need of the Corvat controller.
namespace CorvatProfile {

// The Corvat configuration block: 1592 bytes, three slots; per slot s the
// vibration field at 116 + 12s, stick ranges at 152 + 8s, trigger ranges at
// 176 + 8s, the special features at 200 + 8s (no CRC) and the key array at
// 228 + 92s. The pages edit CorvatConfigData's current Corvat slot; a
// vibration test's amplitude grows linearly with the level.
ControllerFieldProfile fields();

// The Corvat keys as the shared pages walk them: KeyConfigInfo with the
// function each key produces and where it is drawn (front keys in groups
// 0 and 1, the shoulder and back keys on the back picture, Home, N, the
// star and the turbo key never), one default table for every platform
// (index 12 the star function), and the turbo and screenshot functions
// taking the star position when remapped.
const ControllerKeyCatalogue &catalogue();
// One key's display as the shared pages take it: its line, picture and
// title, its place by label group (hidden without a line or picture) and
// the function its bit index names (K_N for the keys without a bit).
KeyConfigInfo keyConfigInfo(const CorvatKeyDisplay &d);
// The default function of each key-map position, on every platform.
ControllerKeyCatalogue::DefaultKeys defaultKeys();

// The variant of the connected Corvat as the home page records it (1 until
// set): 3 and 2 are the "x" and "m" editions, whose pictures differ.
int variant();
void setVariant(int variant);

// The pictures by variant: the controller's front (mapping, sticks,
// vibration), its back (Bluetooth art in D-input mode, else 2.4G art) and
// its triggers.
QString frontPicture();
QString backPicture();
QString triggerPicture();

} // namespace CorvatProfile

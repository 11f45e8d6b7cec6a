#pragma once

#include "gamepad/SlotFieldWriter.h"

// What the shared controller pages need of the Lunden controller.
namespace LundenProfile {

// The Lunden configuration block: 2348 bytes, three slots; per slot s the
// vibration field at 116 + 12s, stick ranges at 152 + 8s, trigger ranges at
// 176 + 8s, the special features at 200 + 8s (carrying the CRC-16 of their
// payload) and the key array at 228 + 92s.
ControllerFieldProfile fields();

} // namespace LundenProfile

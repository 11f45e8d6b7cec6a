#pragma once

#include "models/brindle/emulator/BrindleEmulators.h"

// The emulated Fenlow: a block bootloader taking 81 05 whose replies carry
// a four-byte head (81 05 00 00) before the header.
namespace FenlowEmulators {

BrindleEmulators::Kind kind();

} // namespace FenlowEmulators

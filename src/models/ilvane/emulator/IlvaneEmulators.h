#pragma once

#include "models/brindle/emulator/BrindleEmulators.h"

// The emulated IlvanePlus and Ilvane kinds: block bootloaders with the
// family's prefixes by role.
namespace IlvaneEmulators {

QList<BrindleEmulators::Kind> kinds();
std::optional<BrindleEmulators::Kind> kind(DeviceType type);

} // namespace IlvaneEmulators

#pragma once

#include "device/DeviceType.h"
#include "device/KeyboardMapping.h"

#include <optional>

class DeviceHub;

namespace KeyboardCore {

// Connects the keyboard core to the hub: the key-assignment builder of the
// keyboard device objects and the key tracker behind the hub's live key
// reports.
void attach(DeviceHub &hub);

// The device code that chooses a keyboard's edition: the Pavlin keyboard's
// edition byte (byte 5 of its status reply), 120 for the Tamsk keyboard,
// 1000 plus the model number for the 68-key keyboard. Nothing for another
// kind, or a Pavlin keyboard whose status is not known.
std::optional<int> editionCode(DeviceType kind, const std::optional<KeyboardConfig> &status, int modelNumber);

} // namespace KeyboardCore

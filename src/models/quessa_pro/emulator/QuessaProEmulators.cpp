// The QuessaPro's emulators for the launcher and the tests: block
// bootloaders of the Brindle's protocol with the QuessaPro's prefixes.

#include "models/brindle/emulator/BrindleEmulators.h"

namespace {

const bool registeredQuessaProEmulators = [] {
    using T = DeviceType;
    for (const DeviceType kind : {T::S_QuessaPro, T::S_QuessaProVost, T::S_QuessaProBoot})
        BrindleEmulators::registerKind(kind);
    return true;
}();

} // namespace

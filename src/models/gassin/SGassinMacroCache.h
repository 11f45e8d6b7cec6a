#pragma once

#include "macro/ControllerMacroCacheManager.h"

// The SGassin controller macros kept on this computer: one list per
// controller mode under "SGassinMacro_<mode code>", the same operations as
// the Lunden cache (no de-duplication on add; an entry that does not decode
// is set aside, never lost).
namespace SGassinMacroCacheManager {
inline ControllerMacroCacheManager &shared() { return ControllerMacroCacheManager::sgassin(); }
} // namespace SGassinMacroCacheManager

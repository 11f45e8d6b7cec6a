#pragma once

#include "macro/LundenMacroCacheManager.h"

// The SGassin controller macros kept on this computer: one list per
// controller mode under "SGassinMacro_<mode code>", the same operations as
// the Lunden cache (no de-duplication on add; an entry that does not decode
// is set aside, never lost).
namespace SGassinMacroCacheManager {
inline LundenMacroCacheManager &shared() { return LundenMacroCacheManager::sgassin(); }
} // namespace SGassinMacroCacheManager

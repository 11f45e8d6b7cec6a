#pragma once

#include "device/GamepadSlotConfig.h"
#include "macro/ProfileStore.h"

// The Lunden controller's saved profiles: one list of GamepadSlotConfig per
// controller mode, under "LundenCacheManager_<mode code>".
class LundenCacheManager : public ProfileStore<GamepadSlotConfig>
{
public:
    static LundenCacheManager &shared();

private:
    LundenCacheManager() : ProfileStore(QStringLiteral("LundenCacheManager_")) {}
};

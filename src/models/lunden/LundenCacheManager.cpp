#include "models/lunden/LundenCacheManager.h"

LundenCacheManager &LundenCacheManager::shared()
{
    static LundenCacheManager store;
    return store;
}

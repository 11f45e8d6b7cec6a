/*
 * Builds the one shared cache on first use and returns it thereafter.
 */
#include "macro/LundenCacheManager.h"

LundenCacheManager &LundenCacheManager::shared()
{
    static LundenCacheManager store;
    return store;
}

/*
 * Holds the program's one profile store, built on first use.
 */
#include "models/gassin/SGassinCacheManager.h"

SGassinCacheManager &SGassinCacheManager::shared()
{
    static SGassinCacheManager store;
    return store;
}

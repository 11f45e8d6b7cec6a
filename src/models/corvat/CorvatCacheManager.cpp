#include "models/corvat/CorvatCacheManager.h"

CorvatCacheManager &CorvatCacheManager::shared()
{
    static CorvatCacheManager store;
    return store;
}

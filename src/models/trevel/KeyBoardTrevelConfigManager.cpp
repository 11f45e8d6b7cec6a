#include "models/trevel/KeyBoardTrevelConfigManager.h"

KeyBoardTrevelConfigManager &KeyBoardTrevelConfigManager::shared()
{
    static KeyBoardTrevelConfigManager instance;
    return instance;
}

KeyBoardTrevelConfigManager::KeyBoardTrevelConfigManager() : m_store(storeKey(), ProfileKeying::Single)
{
    keyboardMappingInfos = loadConfigs();
}

/*
 * Creates the two shared objects on first use; constructing the profile manager also loads the
 * stored list into its public member.
 */
#include "models/snorrow/SNorrowKBConfigManager.h"

SNorrowKBConfigManager &SNorrowKBConfigManager::shared()
{
    static SNorrowKBConfigManager instance;
    return instance;
}

SNorrowKBConfigManager::SNorrowKBConfigManager() : m_store(KeyboardProfileStore::sNorrow())
{
    keyboardMappingInfos = m_store.loadConfigs();
}

SNorrowKBManager &SNorrowKBManager::shared()
{
    static SNorrowKBManager instance;
    return instance;
}

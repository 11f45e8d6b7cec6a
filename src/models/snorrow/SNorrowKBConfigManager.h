#pragma once

#include "device/KeyboardMapping.h"
#include "keyboard/KeyboardStores.h"

#include <QList>

// The SNorrow keyboard's profiles kept on the computer, under the settings
// entry "SNorrowKBConfigManager". Every operation reads the stored list
// afresh; keyboardMappingInfos is the list as it was when the store was
// first used. A stored list that does not decode is set aside and
// reported, never overwritten.
class SNorrowKBConfigManager
{
public:
    static SNorrowKBConfigManager &shared();

    QString userDefaultsKey() const { return m_store.key(); }
    QList<KeyboardMappingInfo> keyboardMappingInfos;

    QList<KeyboardMappingInfo> loadConfigs() const { return m_store.loadConfigs(); }
    bool saveConfigs(const QList<KeyboardMappingInfo> &list) { return m_store.saveConfigs(list); }
    bool addOrUpdateConfig(const KeyboardMappingInfo &p) { return m_store.addOrUpdateConfig(p); }
    bool containsConfig(const KeyboardMappingInfo &p) const { return m_store.containsConfig(p); }
    bool updateConfig(const KeyboardMappingInfo &p) { return m_store.updateConfig(p); }
    bool removeConfig(const KeyboardMappingInfo &p) { return m_store.removeConfig(p); }

private:
    SNorrowKBConfigManager();
    KeyboardProfileStore &m_store;
};

// The accessory records of the Quorl key block last read from the keyboard,
// replaced whole by whoever read it; not stored. GUI thread only.
class SNorrowKBManager
{
public:
    static SNorrowKBManager &shared();

    QList<QUORL_KEYBOARD_MAPPING_INFO> quorlkeyData;
};

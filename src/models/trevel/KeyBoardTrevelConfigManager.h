#pragma once

#include "device/KeyboardTrevelRecords.h"
#include "macro/ProfileStore.h"

#include <QList>

// The Trevel keyboard's profiles kept on the computer: the JSON list of
// KeyboardTrevelMappingInfo under the settings entry
// "KeyBoardTrevelConfigManager". A profile is identified by its name bytes
// (same length, same bytes; the first match in list order counts). Every
// operation reads the stored list afresh; keyboardMappingInfos is the list
// as it was when the store was first used. A stored list that does not
// decode is set aside and reported, never overwritten. GUI thread only.
class KeyBoardTrevelConfigManager
{
public:
    static KeyBoardTrevelConfigManager &shared();
    static QString storeKey() { return QStringLiteral("KeyBoardTrevelConfigManager"); }

    QString userDefaultsKey() const { return m_store.prefix(); }
    QList<KeyboardTrevelMappingInfo> keyboardMappingInfos;

    QList<KeyboardTrevelMappingInfo> loadConfigs() const { return m_store.configs(GamepadMode::unKnown); }
    bool saveConfigs(const QList<KeyboardTrevelMappingInfo> &list)
    {
        return m_store.saveConfigs(list, GamepadMode::unKnown);
    }
    bool addOrUpdate(const KeyboardTrevelMappingInfo &p) { return m_store.addOrUpdateConfig(p, GamepadMode::unKnown); }
    bool contains(const KeyboardTrevelMappingInfo &p) const
    {
        return m_store.containsConfig(p, GamepadMode::unKnown);
    }
    bool update(const KeyboardTrevelMappingInfo &p) { return m_store.updateConfig(p, GamepadMode::unKnown); }
    bool remove(const KeyboardTrevelMappingInfo &p) { return m_store.removeConfig(p, GamepadMode::unKnown); }

private:
    KeyBoardTrevelConfigManager();
    ProfileStore<KeyboardTrevelMappingInfo> m_store;
};

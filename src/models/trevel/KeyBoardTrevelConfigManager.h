#pragma once

#include "models/trevel/KeyboardTrevelRecords.h"
#include "macro/ProfileStore.h"

#include <QList>

#include <optional>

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
    bool addOrUpdateConfig(const KeyboardTrevelMappingInfo &p) { return m_store.addOrUpdateConfig(p, GamepadMode::unKnown); }
    bool containsConfig(const KeyboardTrevelMappingInfo &p) const
    {
        return m_store.containsConfig(p, GamepadMode::unKnown);
    }
    bool updateConfig(const KeyboardTrevelMappingInfo &p) { return m_store.updateConfig(p, GamepadMode::unKnown); }
    bool removeConfig(const KeyboardTrevelMappingInfo &p) { return m_store.removeConfig(p, GamepadMode::unKnown); }

    // A field of this program's own, stored beside the profiles: the
    // keyboard's custom colour table (the 320-byte LEDTrevelCustomTheme
    // block) a profile was stored with, so that applying the profile gives
    // the keys their colours again. One JSON object under colourStoreKey(),
    // keyed by the profile's name bytes in hex, each value the table in hex.
    // An object that does not decode is set aside like a profile list.
    static QString colourStoreKey() { return QStringLiteral("KeyBoardTrevelConfigManager.customColours"); }
    std::optional<QByteArray> colourTable(const KeyboardTrevelMappingInfo &p) const;
    // Keeps `table` for the profile (a table of another size is refused).
    bool setColourTable(const KeyboardTrevelMappingInfo &p, const QByteArray &table);
    bool removeColourTable(const KeyboardTrevelMappingInfo &p);

    // The Trevel profile being edited, one for each Trevel keyboard (a child
    // of its device object, so it goes with the keyboard): the profile page
    // puts the profile it read from that keyboard, or the stored one it
    // opens the function page on, here; the function page and the light
    // editor edit it. A request that ends later changes the record of the
    // keyboard it was made on, never that of the keyboard shown by then.
    // In memory only.
    static KeyboardTrevelMappingInfo &editedProfileOf(QObject *keyboard);
    // The record of the Trevel keyboard shown now (its data manager's
    // device); without one, a record of no keyboard, which no keyboard's
    // write takes.
    KeyboardTrevelMappingInfo &editedProfile();
    // The Trevel keyboard shown now (null without one): what a request or
    // a page takes to reach its record later.
    static QObject *shownKeyboard();

private:
    KeyBoardTrevelConfigManager();
    ProfileStore<KeyboardTrevelMappingInfo> m_store;
};

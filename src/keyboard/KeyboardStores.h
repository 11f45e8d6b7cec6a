#pragma once

#include "device/KeyboardMapping.h"
#include "keyboard/KeyboardRecords.h"
#include "macro/ProfileStore.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

// The saved keyboard profiles of one keyboard family: the JSON list of the
// whole list under the family's own settings entry, read afresh and written
// back whole by every operation. A profile is identified by its name bytes;
// the first match in list order counts. A stored list that does not decode
// is set aside and reported, never overwritten (see ProfileStore).
class KeyboardProfileStore
{
public:
    explicit KeyboardProfileStore(const QString &key) : m_store(key, ProfileKeying::Single) {}

    // The stores of the three keyboard families.
    static KeyboardProfileStore &pavlin();  // "PavlinKBConfigManager"
    static KeyboardProfileStore &sNorrow(); // "SNorrowKBConfigManager"
    static KeyboardProfileStore &sTamsk();  // "STamskConfigManager"

    QString key() const { return m_store.prefix(); }

    QList<KeyboardMappingInfo> loadConfigs() const { return m_store.configs(GamepadMode::unKnown); }
    bool saveConfigs(const QList<KeyboardMappingInfo> &list) { return m_store.saveConfigs(list, GamepadMode::unKnown); }
    bool addOrUpdateConfig(const KeyboardMappingInfo &p) { return m_store.addOrUpdateConfig(p, GamepadMode::unKnown); }
    bool containsConfig(const KeyboardMappingInfo &p) const { return m_store.containsConfig(p, GamepadMode::unKnown); }
    bool updateConfig(const KeyboardMappingInfo &p) { return m_store.updateConfig(p, GamepadMode::unKnown); }
    bool removeConfig(const KeyboardMappingInfo &p) { return m_store.removeConfig(p, GamepadMode::unKnown); }

private:
    ProfileStore<KeyboardMappingInfo> m_store;
};

// The custom per-key light theme of each keyboard profile, one settings
// entry per profile name ("LEDCustomTheme_" and the name). themeData holds
// the themes added or updated in this run. A stored theme that does not
// decode is set aside and reported, never overwritten.
class LightDataManager
{
public:
    static LightDataManager &shared();

    static QString themeKeyPrefix() { return QStringLiteral("LEDCustomTheme_"); }
    // The settings entry of a name. Characters the settings file would take
    // for group separators ('/', '\') are escaped, as is '%'.
    static QString keyFor(const QString &name);

    QHash<QString, LEDCustomTheme> themeData;

    std::optional<LEDCustomTheme> loadTheme(const QString &name) const;
    bool saveTheme(const LEDCustomTheme &theme, const QString &name);
    bool addTheme(const LEDCustomTheme &theme, const QString &name);
    // Only for a name already in themeData; false otherwise.
    bool updateTheme(const LEDCustomTheme &theme, const QString &name);
};

/*
 * Stored profiles live in one list that is changed by loading it, altering one entry and saving
 * the whole through the macro-list store. The profile being edited is a separate record in
 * KSaveGamepadData. Edits made through currentMouseSlotConfig() reach the list only once that
 * record is passed to a method that saves.
 */
#include "models/mouse/MouseDataManager.h"

#include "gamepad/KSaveGamepadData.h"
#include "macro/MacroListStore.h"
#include "platform/Logging.h"

namespace {

// With names A, B, B, looking for B gives 1, so removing B once leaves the second and contains()
// still answers true.
qsizetype mouseConfigIndex(const QList<MouseSlotConfig> &list, const QString &name)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].configName == name)
            return i;
    return -1;
}

} // namespace

MouseDataManager &MouseDataManager::shared()
{
    static MouseDataManager instance;
    return instance;
}

QList<MouseSlotConfig> MouseDataManager::loadConfigs() const
{
    return readMacroList<MouseSlotConfig>(userDefaultsKey());
}

bool MouseDataManager::save(const QList<MouseSlotConfig> &configs)
{
    if (!MacroListStore::instance()->writeArray(userDefaultsKey(), encodeJsonList(configs))) {
        debugLog() << "Error encoding objects: the mouse profiles were not written";
        return false;
    }
    return true;
}

bool MouseDataManager::addOrUpdate(const MouseSlotConfig &config)
{
    auto list = loadConfigs();
    const qsizetype i = mouseConfigIndex(list, config.configName);
    // A replaced profile keeps its place in the list. A record whose configName was changed
    // matches no old entry, so it is appended and the old one stays.
    if (i >= 0)
        list[i] = config;
    else
        list.append(config);
    const bool saved = save(list);
    debugLog() << "Added/Updated config: " + config.configName;
    return saved;
}

bool MouseDataManager::contains(const MouseSlotConfig &config) const
{
    return mouseConfigIndex(loadConfigs(), config.configName) >= 0;
}

bool MouseDataManager::update(const MouseSlotConfig &config)
{
    auto list = loadConfigs();
    const qsizetype i = mouseConfigIndex(list, config.configName);
    // The caller gets the same false for an unknown name as for a failed save.
    if (i < 0)
        return false;
    list[i] = config;
    const bool saved = save(list);
    debugLog() << "Updated config: " + config.configName;
    return saved;
}

bool MouseDataManager::remove(const MouseSlotConfig &config)
{
    auto list = loadConfigs();
    const qsizetype i = mouseConfigIndex(list, config.configName);
    if (i < 0)
        return false;
    list.removeAt(i);
    const bool saved = save(list);
    debugLog() << "Removed config: " + config.configName;
    return saved;
}

MouseSlotConfig &currentMouseSlotConfig()
{
    auto &slot = KSaveGamepadData::shared().mouseSlotConfig;
    // Filled on first use, so the reference returned is never to a null record. It stays valid
    // only while something still holds that record.
    if (!slot)
        slot = std::make_shared<MouseSlotConfig>(MouseSlotConfig::makeDefault());
    return *slot;
}

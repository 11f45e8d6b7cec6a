#pragma once

#include "models/corvat/CorvatModel.h"
#include "macro/ProfileStore.h"

// The Corvat controller's saved profiles: one list of CorvatSlotModel for
// every controller mode, under "CorvatCacheManager_AllConfigs", in the
// order they were added and matched by their name bytes. A stored list
// that does not decode is set aside and reported (ProfileStore).
class CorvatCacheManager : public ProfileStore<CorvatSlotModel>
{
public:
    static CorvatCacheManager &shared();

    // The one list (the mode does not select anything here).
    QList<CorvatSlotModel> keyboardMappingInfos() const { return configs(GamepadMode::none); }
    bool addOrUpdateConfig(const CorvatSlotModel &r) { return ProfileStore::addOrUpdateConfig(r, GamepadMode::none); }
    bool containsConfig(const CorvatSlotModel &r) const { return ProfileStore::containsConfig(r, GamepadMode::none); }
    bool updateConfig(const CorvatSlotModel &r) { return ProfileStore::updateConfig(r, GamepadMode::none); }
    bool removeConfig(const CorvatSlotModel &r) { return ProfileStore::removeConfig(r, GamepadMode::none); }
    bool removeExactConfig(const CorvatSlotModel &r)
    {
        return ProfileStore::removeExactConfig(r, GamepadMode::none);
    }

private:
    CorvatCacheManager() : ProfileStore(QStringLiteral("CorvatCacheManager_"), ProfileKeying::AllModes) {}
};

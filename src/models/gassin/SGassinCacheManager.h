#pragma once

#include "models/gassin/SGassinModel.h"
#include "macro/ProfileStore.h"

// The SGassin controller's saved profiles: one list of SGassinSlotModel for
// every controller mode under "SGassinCacheManager_AllConfigs", in the order
// they were added and matched by their name bytes; each keeps the macros
// that belong to it on this computer. A stored list that does not decode is
// set aside and reported (ProfileStore).
class SGassinCacheManager : public ProfileStore<SGassinSlotModel>
{
public:
    static SGassinCacheManager &shared();

    // The one list (the mode does not select anything here).
    QList<SGassinSlotModel> keyboardMappingInfos() const { return configs(GamepadMode::none); }
    bool addOrUpdateConfig(const SGassinSlotModel &r) { return ProfileStore::addOrUpdateConfig(r, GamepadMode::none); }
    bool containsConfig(const SGassinSlotModel &r) const { return ProfileStore::containsConfig(r, GamepadMode::none); }
    bool removeConfig(const SGassinSlotModel &r) { return ProfileStore::removeConfig(r, GamepadMode::none); }
    bool updateConfig(const SGassinSlotModel &r) { return ProfileStore::updateConfig(r, GamepadMode::none); }
    bool removeExactConfig(const SGassinSlotModel &r) { return ProfileStore::removeExactConfig(r, GamepadMode::none); }

    static QString storePrefix() { return QStringLiteral("SGassinCacheManager_"); }

private:
    SGassinCacheManager() : ProfileStore(storePrefix(), ProfileKeying::AllModes) {}
};

#pragma once

#include "support/ControllerProfileFixture.h"

#include "models/gassin/emulator/EmulatedGassin.h"

#include "device/GamepadManager.h"
#include "device/KData.h"
#include "models/gassin/SGassinCacheManager.h"
#include "models/gassin/SGassinModel.h"
#include "gamepad/KSaveGamepadData.h"

class SGassinConfigVC;

// The S_Gassin's rig: the X-input platform, slot 1, its key reports off,
// the shared controller state fresh; all of it put back after each test.
struct SGassinProfileTraits {
    using Emulator = EmulatedGassin;
    using Page = SGassinConfigVC;
    using Record = SGassinSlotModel;
    static constexpr bool confirmsDeletes = true;
    static constexpr int shownSlots = 3;
    static constexpr bool refusedReadCloses = false;
    static QList<SecondController> seconds()
    {
        return {{"sgassin", DeviceType::S_Gassin, "SGassinConfigVC"}, {"corvat", DeviceType::Corvat, "CorvatConfigVC"}};
    }
    static constexpr const char *emulator = "sgassin";
    static constexpr DeviceType kind = DeviceType::S_Gassin;
    static constexpr const char *storePrefix = "SGassinCacheManager_";
    static void prepare()
    {
        GamepadManager &gm = GamepadManager::shared();
        gm.currentPlatform = GamepadMode::xinputMode;
        gm.currentSlot = ConfigSlotState::configSlot1;
        gm.setOpenGassinKey(false);
        KSaveKeyData::shared().isNeedSync = true;
        SGassinConfigData::shared().currentSGassinConfig = SGassinSlotModel::defaultModel();
        KSaveGamepadData::shared().connectType = ConnectionType::usb;
    }
    static void restore()
    {
        GamepadManager &gm = GamepadManager::shared();
        gm.currentSlot = ConfigSlotState::configSlot1;
        gm.controlNeedStop = false;
        gm.setOpenGassinKey(false);
        SGassinConfigData::shared().currentSGassinConfig = SGassinSlotModel::defaultModel();
        SGassinConfigData::shared().sgassinModel = SGassinModel::defaultModel();
    }
    // The emulator's slots, and the profiles of the page's list.
    static QStringList heldNames() { return {"Shooter", "Drive", "Arena"}; }
    static SGassinSlotModel profile(const QString &name, quint8 stickStart = 17)
    {
        SGassinSlotModel p = SGassinSlotModel::defaultModel();
        p.flag = recordTag;
        p.fileName = ConfigFileName::fromText(name);
        p.joystick.range[0].startValue = stickStart;
        return p;
    }
    static void keep(const SGassinSlotModel &p) { SGassinCacheManager::shared().addOrUpdateConfig(p); }
    static QList<SGassinSlotModel> stored() { return SGassinCacheManager::shared().keyboardMappingInfos(); }
};

// What the S_Gassin tests add to the shared rig (`Base` is the rig with or
// without the profile page).
template <typename Base>
class SGassinRig : public Base
{
protected:
    static SGassinSlotModel profile(const QString &name, quint8 stickStart = 17)
    {
        return SGassinProfileTraits::profile(name, stickStart);
    }

    EmulatedGassin *&gassin = this->device;
};

// The real hub on virtual time with one emulated S_Gassin; the stored
// profiles and the shared controller state are cleared around each test.
using SGassinProfileFixture = SGassinRig<ControllerProfileFixture<SGassinProfileTraits>>;

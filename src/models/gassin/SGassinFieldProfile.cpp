#include "models/gassin/SGassinFieldProfile.h"

#include "models/corvat/CorvatProfile.h"
#include "models/gassin/SGassinMacroKeys.h"

#include "models/gassin/SGassinModel.h"
#include "gamepad/KSaveGamepadData.h"

namespace SGassinFieldProfile {

ControllerKeyCatalogue::DefaultKeys defaultKeys()
{
    // The SGassin key map keeps the Corvat order.
    return CorvatProfile::defaultKeys();
}

const ControllerKeyCatalogue &catalogue()
{
    // The macro page's keys, with the key map's own defaults and the star
    // position standing for the turbo and screenshot functions.
    static const ControllerKeyCatalogue c = [] {
        ControllerKeyCatalogue cat = SGassinMacroKeys::catalogue();
        cat.defaultKeys = [](GamepadMode) { return defaultKeys(); };
        cat.positionAlias = [](KeyMap f) {
            return f == KeyMap::K_Turbo || f == KeyMap::K_ScreenShot ? KeyMap::K_Star : f;
        };
        return cat;
    }();
    return c;
}

ControllerFieldProfile fields(const QString &source)
{
    ControllerFieldProfile p;
    p.blockLength = 2768;
    p.rumble = {116, 12};
    p.stickRanges = {152, 8};
    p.triggerRanges = {176, 8};
    p.specialFeatures = {200, 8};
    p.keyMap = {228, 92};
    p.featureCrc = false;
    p.keys = &catalogue();
    p.resumePollAfterMs = 300;
    p.slotRecord = []() -> ControllerSlotBase & { return SGassinConfigData::shared().currentSGassinConfig; };
    p.keyMapRecord = []() -> MapKeyRecord & { return SGassinConfigData::shared().currentSGassinConfig.mapKey; };
    p.slotOwner = []() -> EditedSlotOwner & { return SGassinConfigData::shared().currentOwner; };
    p.squaredRumbleTest = false;
    p.saveAfterWrite = false;
    p.keyReportingSource = source;
    return p;
}

} // namespace SGassinFieldProfile

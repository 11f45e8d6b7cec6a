/*
 * Supplies the macro page with its key table and controller pictures, joining the SGassin key
 * catalogue to the int-numbered interface that page works with.
 */
#include "models/gassin/SGassinMacroKeys.h"

#include "models/corvat/CorvatProfile.h"
#include "models/gassin/SGassinKeyCatalogue.h"

#include "device/GamepadSlotConfig.h"

namespace SGassinMacroKeys {

const ControllerKeyCatalogue &catalogue()
{
    // Built once on the first call and kept until the program ends, so SGassinMacroView::profile()
    // can store its address. The platform is a parameter of the callbacks, so this single table
    // serves every mode.
    static const ControllerKeyCatalogue c{
        .keyCount = keyCount,
        .keyName = [](int key) { return key >= 0 && key < keyCount ? CorvatKeys::caseName(SGassinKeyType(key))
                                                                  : QString(); },
        .keyConfig =
            [](int key, GamepadMode platform) {
                // Checked before the cast to the key enum: -1 or 24 gives an empty record, just as
                // keyName gives an empty string.
                if (key < 0 || key >= keyCount)
                    return KeyConfigInfo{};
                return CorvatProfile::keyConfigInfo(SGassinKeys::keyConfig(SGassinKeyType(key), platform));
            },
        .defaultKeys = [](GamepadMode platform) { return GamepadSlotConfig::defaultKeyMap(platform); },
    };
    return c;
}

QString frontPicture() { return QStringLiteral("Gassin-map-正面"); }

QString backPicture(GamepadMode platform)
{
    return platform == GamepadMode::dinputMode ? QStringLiteral("Cobbet-map-蓝牙") : QStringLiteral("Cobbet-map-2.4G");
}

} // namespace SGassinMacroKeys

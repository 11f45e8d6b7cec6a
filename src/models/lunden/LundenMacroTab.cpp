// The Lunden function page's macro tab: the shared controller macro tab
// over the Lunden keys, pictures, macro cache and the edited slot's bind
// table.

#include "gamepad/views/ControllerMacroTabPage.h"
#include "models/lunden/LundenProfile.h"
#include "gamepad/views/CustomImageView.h"
#include "macro/ControllerMacroCacheManager.h"
#include "models/lunden/LundenKeyCatalogue.h"

#include "device/SDeviceType.h"

namespace {

ControllerMacroProfile lundenMacroProfile()
{
    ControllerMacroProfile p;
    p.keys = &LundenKeyCatalogue::catalogue();
    p.makeKeyView = [](int key, QWidget *parent) -> KeyImageView * {
        return new CustomImageView(quint8(key), true, parent);
    };
    const bool transparent = SDeviceType::shared().currentNumber == 1;
    p.frontPicture = transparent ? QStringLiteral("LundenMapping_tr") : QStringLiteral("LundenMapping");
    p.backPicture = transparent ? QStringLiteral("LundenbackMapping_tr") : QStringLiteral("LundenbackMapping");
    p.cache = &ControllerMacroCacheManager::shared();
    p.slotOwner = []() -> EditedSlotOwner & { return KSaveGamepadData::shared().currentGamepadOwner; };
    p.slotTable = []() -> RecordMacroFunRecord & { return KSaveGamepadData::shared().currentGamepadConfig.recordMacroFun; };
    // Remapped keys show the key they send, as on the mapping tab.
    p.slotMapping = []() -> std::optional<std::array<quint32, MapKeyRecord::keyCount>> {
        return LundenProfile::fields().keyMapEntries().key;
    };
    p.slotDefaults = [](GamepadMode platform) { return LundenKeyCatalogue::defaultKeys(platform); };
    return p;
}

const bool registeredLundenMacroTab = FunctionTabPages::registerTab(
    QStringLiteral("lunden"), FunctionType::lundenMacro,
    [](QWidget *parent) -> FunctionTabPage * { return new ControllerMacroTabPage(lundenMacroProfile(), parent); });

} // namespace

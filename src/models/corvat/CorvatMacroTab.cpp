// The Corvat function page's macro tab: the shared controller macro tab
// over the Corvat keys and pictures, the controllers' shared macro cache
// ("LundenMacro_<mode>") and the edited slot's bind table (which the
// controller keeps at 500 + 216 x slot of its configuration block).

#include "models/corvat/CorvatMacroTab.h"

#include "models/corvat/CorvatKeyCatalogue.h"
#include "models/corvat/CorvatProfile.h"
#include "models/corvat/CorvatTabs.h"

#include "device/GamepadManager.h"
#include "models/corvat/CorvatModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/ControllerMacroTabPage.h"
#include "gamepad/views/CustomImageView.h"
#include "kit/KOpenConfigView.h"
#include "macro/ControllerMacroCacheManager.h"

namespace CorvatMacroTab {

KeyMap keyFunction(CorvatKeyType key)
{
    return CorvatProfile::catalogue().keyConfig(int(key), GamepadMode::xinputMode).keyMap;
}

std::pair<QString, QString> pictures(int typeCobbet, GamepadMode platform)
{
    const bool bluetooth = platform == GamepadMode::dinputMode;
    if (typeCobbet == 3)
        return {QStringLiteral("Cobbet-Map-x"), bluetooth ? QStringLiteral("cobbet-x-bt") : QStringLiteral("cobbet-x-2.4")};
    if (typeCobbet == 2)
        return {QStringLiteral("Cobbet-Map-m"), bluetooth ? QStringLiteral("cobbet-m-bt") : QStringLiteral("cobbet-m-2.4")};
    return {QStringLiteral("Cobbet-map-正面"),
            bluetooth ? QStringLiteral("Cobbet-map-蓝牙") : QStringLiteral("Cobbet-map-2.4G")};
}

ControllerMacroProfile profile()
{
    ControllerMacroProfile p;
    p.keys = &CorvatProfile::catalogue();
    p.makeKeyView = [](int key, QWidget *parent) -> KeyImageView * {
        auto *v = new CorvatCustomImageView(quint8(key), true, parent);
        v->setObjectName(QStringLiteral("mouseKeyView_") + CorvatKeys::caseName(CorvatKeyType(key)));
        return v;
    };
    // The picture at the mapping tab's size and place.
    const MappingViewProfile mapping = CorvatTabs::mappingProfile();
    p.columnsPictureSize = mapping.pictureSize;
    p.columnsPictureTop = mapping.pictureTop;
    const int variant = CorvatProfile::variant();
    const auto [front, back] = pictures(variant, GamepadManager::shared().currentPlatform);
    p.frontPicture = front;
    p.backPicture = back;
    p.cache = &ControllerMacroCacheManager::shared();
    p.confirmDelete = true;
    p.slotOwner = []() -> EditedSlotOwner & { return CorvatConfigData::shared().currentOwner; };
    p.slotTable = []() -> RecordMacroFunRecord & {
        return CorvatConfigData::shared().currentCorvatConfig.recordMacroFun;
    };
    // Remapped keys show the key they send, as on the mapping tab.
    p.slotMapping = []() -> std::optional<std::array<quint32, MapKeyRecord::keyCount>> {
        return CorvatProfile::fields().keyMapEntries().key;
    };
    p.slotDefaults = [](GamepadMode) { return CorvatProfile::defaultKeys(); };
    return p;
}

namespace {
const bool registeredCorvatMacroTab = FunctionTabPages::registerTab(
    QStringLiteral("corvat"), FunctionType::lundenMacro,
    [](QWidget *parent) -> FunctionTabPage * { return new ControllerMacroTabPage(profile(), parent); });
} // namespace

} // namespace CorvatMacroTab

/*
 * Assembles the profile that turns the shared controller macro page into the SGassin macro tab.
 * Its callbacks reach the slot being edited through SGassinConfigData at each call, while the
 * pictures and sizes are fixed when the page is constructed. The tab switches key reporting off
 * before the shared page handles being shown.
 */
#include "models/gassin/SGassinMacroView.h"

#include "models/gassin/SGassinMacroKeys.h"
#include "models/gassin/SGassinMacroRecordView.h"
#include "models/gassin/SGassinMapping.h"

#include "device/GamepadManager.h"
#include "gamepad/GamepadKeyReporting.h"
#include "models/gassin/SGassinModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/CustomImageView.h"
#include "macro/ControllerMacroCacheManager.h"

ControllerMacroProfile SGassinMacroView::profile()
{
    ControllerMacroProfile p;
    p.keys = &SGassinMacroKeys::catalogue();
    p.makeKeyView = [](int key, QWidget *parent) -> KeyImageView * {
        // The platform is read for each key view made, whereas backPicture below is chosen once
        // with the profile and does not follow a later platform change.
        const KeyConfigInfo c = SGassinMacroKeys::catalogue().keyConfig(key, GamepadManager::shared().currentPlatform);
        return new KeyImageView(quint8(key), KeyDisplayRecord{c.imageName, c.title}, false, parent);
    };
    // The picture at the mapping tab's size and place.
    const MappingViewProfile mapping = SGassinMappingView::profile();
    p.columnsPictureSize = mapping.pictureSize;
    p.columnsPictureTop = mapping.pictureTop;
    p.frontPicture = SGassinMacroKeys::frontPicture();
    p.backPicture = SGassinMacroKeys::backPicture(GamepadManager::shared().currentPlatform);
    p.cache = &ControllerMacroCacheManager::sgassin();
    // Owner and macro table are handed out by reference, so changes made through them go straight
    // into the shared slot.
    p.slotOwner = []() -> EditedSlotOwner & { return SGassinConfigData::shared().currentOwner; };
    p.slotTable = []() -> RecordMacroFunRecord & {
        return SGassinConfigData::shared().currentSGassinConfig.recordMacroFun;
    };
    p.makeEditor = [](QWidget *parent) -> GamePadMacroRecordView * { return new SGassinMacroRecordView(parent); };
    p.slotMapping = []() -> std::optional<std::array<quint32, MapKeyRecord::keyCount>> {
        const MapKeyRecord &m = SGassinConfigData::shared().currentSGassinConfig.mapKey;
        // The tag decides whether the key map counts; without it the caller gets nothing instead
        // of an array of meaningless keys. With it, the caller gets a copy that cannot alter the
        // slot.
        if (m.flag != recordTag)
            return std::nullopt; // a slot without a key map
        return m.key;
    };
    p.laterMacroOfANameWins = true;
    p.rereadAfterEdit = true;
    return p;
}

// profile() runs before the base class is constructed, so it must not depend on any state of this
// object.
SGassinMacroView::SGassinMacroView(QWidget *parent) : ControllerMacroTabPage(profile(), parent) {}

void SGassinMacroView::tabShown()
{
    GamepadKeyReporting::setKeyReportingState(false, QStringLiteral("宏"));
    ControllerMacroTabPage::tabShown();
}

namespace {

// SGassinFunctionVC::makeTab asks for lundenMacro first and falls back to the type used here, so
// this registration is reached only while nothing is registered for the family under lundenMacro.
const bool registeredSGassinMacroView = FunctionTabPages::registerTab(
    QStringLiteral("gassin"), FunctionType::macro,
    [](QWidget *parent) -> FunctionTabPage * { return new SGassinMacroView(parent); });

} // namespace

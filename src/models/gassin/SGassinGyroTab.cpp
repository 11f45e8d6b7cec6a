/*
 * Registers a motion-tab factory for the SGassin family during static initialisation. The factory
 * calls profile() for each tab it makes, and the profile hands the Corvat tab callbacks into the
 * shared SGassin state instead of a slot of its own.
 */
#include "models/gassin/SGassinGyroTab.h"

#include "models/gassin/SGassinConfigManager.h"
#include "models/gassin/SGassinStickTabs.h"

#include "models/gassin/SGassinModel.h"
#include "gamepad/KSaveGamepadData.h"

namespace SGassinGyroTab {

CorvatGyroscopeTab::GyroPageProfile profile()
{
    CorvatGyroscopeTab::GyroPageProfile p;
    // Yields a reference, not a copy, so the tab's edits land in the shared slot, and a slot put
    // there later by setConfigModel is seen without rebuilding the tab.
    p.record = []() -> SixAxisParamsRecord & { return SGassinConfigData::shared().currentSGassinConfig.sixaxis; };
    p.owner = []() -> EditedSlotOwner & { return SGassinConfigData::shared().currentOwner; };
    p.fieldOffset = [](int slot) { return SGassinConfigManager::fieldOffset(ConfigBlockField::sixaxis, slot); };
    p.totalLen = quint32(SGassinConfigManager::totalDataLength);
    p.saves = false;
    return p;
}

} // namespace SGassinGyroTab

namespace {

const bool registeredSGassinGyroTab = FunctionTabPages::registerTab(
    SGassinStickTabs::family, FunctionType::gyroscope, [](QWidget *parent) -> FunctionTabPage * {
        auto *page = new CorvatGyroscopeTab(SGassinGyroTab::profile(), parent);
        page->setObjectName(QStringLiteral("SGassinGyroscopeView"));
        return page;
    });

} // namespace

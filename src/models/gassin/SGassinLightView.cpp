/*
 * Adapts the Corvat lighting tab to the SGassin slot through a profile of callbacks and settings.
 * The tab loads its themes from the shared slot and stores them back there through this profile,
 * which also supplies the ring geometry and block offsets. A factory registered during static
 * initialisation builds a new profile for each tab.
 */
#include "models/gassin/SGassinLightView.h"

#include "models/gassin/SGassinConfigManager.h"
#include "models/gassin/SGassinStickTabs.h"

#include "gamepad/GamepadKeyReporting.h"
#include "models/gassin/SGassinModel.h"
#include "gamepad/KSaveGamepadData.h"

namespace SGassinLightView {

LightRingLayout rings()
{
    LightRingLayout l;
    l.picture = QStringLiteral("Gassin-light");
    // The sticks on "Gassin-light", each ring in a 120 x 120 square.
    l.leftStick = QPointF(170, 140);
    l.rightStick = QPointF(290, 190);
    // The outer radius of 60 gives a diameter of 120, so the ring just fills this square; the band
    // between the radii is 19 wide.
    l.place = 120;
    l.innerRadius = 41;
    l.outerRadius = 60;
    return l;
}

CorvatLightView::LightPageProfile profile()
{
    CorvatLightView::LightPageProfile p;
    p.load = [] {
        const SGassinSlotModel &m = SGassinConfigData::shared().currentSGassinConfig;
        // Filled by position, so the order here has to match the member order of Themes.
        return CorvatLightView::Themes{m.dynamic, m.hotwheel, m.single};
    };
    p.store = [](const CorvatLightView::Themes &t) {
        // Only the three themes are replaced; the slot's key map, macros and motion record stay as
        // they are.
        SGassinSlotModel &m = SGassinConfigData::shared().currentSGassinConfig;
        m.dynamic = t.dynamic;
        m.hotwheel = t.hotwheel;
        m.single = t.single;
    };
    // By the offsets in the header, slot 2's custom theme starts at 2468 + 200 = 2668 and its 100
    // bytes end at 2768, exactly totalLen.
    p.fieldOffset = [](ConfigBlockField field, int slot) { return SGassinConfigManager::fieldOffset(field, slot); };
    p.totalLen = quint32(SGassinConfigManager::totalDataLength);
    p.throttleMs = 350;
    p.rings = rings();
    p.offSentTwice = true;
    p.checksActiveSlot = false;
    p.offAsMaxOnVariant2 = false;
    p.keyReporting = [](bool on, const QString &source) { GamepadKeyReporting::setKeyReportingState(on, source); };
    return p;
}

} // namespace SGassinLightView

namespace {

const bool registeredSGassinLightView = FunctionTabPages::registerTab(
    SGassinStickTabs::family, FunctionType::light, [](QWidget *parent) -> FunctionTabPage * {
        auto *page = new CorvatLightView(SGassinLightView::profile(), parent);
        page->setObjectName(QStringLiteral("SGassinLightView"));
        return page;
    });

} // namespace

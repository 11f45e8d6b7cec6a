#include "models/gassin/SGassinStickTabs.h"

#include "gamepad/GamepadKeyReporting.h"
#include "gamepad/KSaveGamepadData.h"
#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/TriggerTabPage.h"
#include "gamepad/views/VibrationTabPage.h"

namespace SGassinStickTabs {

ControllerFieldProfile fields()
{
    ControllerFieldProfile p;
    p.blockLength = 2768;
    p.rumble = {116, 12};
    p.stickRanges = {152, 8};
    p.triggerRanges = {176, 8};
    p.specialFeatures = {200, 8};
    p.keyMap = {228, 92};
    p.featureCrc = false;
    p.resumePollAfterMs = 500;
    p.slotRecord = []() -> ControllerSlotBase & { return KSaveGamepadData::shared().currentSGassinConfig; };
    p.keyMapRecord = []() -> MapKeyRecord & { return KSaveGamepadData::shared().currentSGassinConfig.mapKey; };
    p.squaredRumbleTest = false;
    p.savedFields = ControllerFieldProfile::fieldBit(ControllerField::specialFeatures);
    return p;
}

ControllerTabProfile profile()
{
    ControllerTabProfile p;
    p.fields = fields();
    p.stickPicture = QStringLiteral("Gassin-map-正面");
    p.triggerPicture = QStringLiteral("VexleyBT2_Trigger");
    p.vibrationPicture = QStringLiteral("Gassin-map-正面");
    p.plainPictureNames = true;
    p.sliderGap = 72;
    p.directionPadArrowsOffUsb = true;
    p.vibrationTestIntervalMs = 100;
    p.keyReporting = [](bool on, const QString &source) { GamepadKeyReporting::setKeyReportingState(on, source); };
    return p;
}

} // namespace SGassinStickTabs

namespace {

using SGassinStickTabs::family;

template <typename Page> FunctionTabPage *make(QWidget *parent, const char *name, const char *source)
{
    auto *page = new Page(SGassinStickTabs::profile(), parent);
    page->setObjectName(QString::fromLatin1(name));
    page->keyReportingSource = QString::fromUtf8(source);
    return page;
}

const bool registered =
    FunctionTabPages::registerTab(family, FunctionType::lundenJoy,
                                  [](QWidget *parent) { return make<StickTabPage>(parent, "SGassinJoyView", "摇杆"); })
    && FunctionTabPages::registerTab(family, FunctionType::lundenTrigger,
                                     [](QWidget *parent) {
                                         return make<TriggerTabPage>(parent, "SGassinTriggersView", "扳机");
                                     })
    && FunctionTabPages::registerTab(family, FunctionType::lundenVibration, [](QWidget *parent) {
           return make<VibrationTabPage>(parent, "SGassinVibrationView", "振动");
       });

} // namespace

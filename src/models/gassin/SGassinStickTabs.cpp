#include "models/gassin/SGassinStickTabs.h"

#include "models/gassin/SGassinFieldProfile.h"

#include "models/corvat/CorvatTabs.h"

#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/TriggerTabPage.h"
#include "gamepad/views/VibrationTabPage.h"

namespace SGassinStickTabs {

ControllerTabProfile profile(const QString &source)
{
    ControllerTabProfile p;
    p.fields = SGassinFieldProfile::fields(source);
    p.fields.savedFields = ControllerFieldProfile::fieldBit(ControllerField::specialFeatures);
    p.stickPicture = QStringLiteral("Gassin-map-正面");
    p.stickLayout = CorvatTabs::stickLayout();
    p.triggerPicture = QStringLiteral("VexleyBT2_Trigger");
    p.vibrationPicture = QStringLiteral("Gassin-map-正面");
    p.plainPictureNames = true;
    p.sliderGap = 72;
    p.directionPadArrowsOffUsb = true;
    p.vibrationTestIntervalMs = 100;
    p.vibrationAnalogLock = true;
    return p;
}

} // namespace SGassinStickTabs

namespace {

using SGassinStickTabs::family;

template <typename Page> FunctionTabPage *make(QWidget *parent, const char *name, const char *source)
{
    auto *page = new Page(SGassinStickTabs::profile(QString::fromUtf8(source)), parent);
    page->setObjectName(QString::fromLatin1(name));
    return page;
}

const bool registeredSGassinStickTabs =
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

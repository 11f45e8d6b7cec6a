/*
 * Fills in the shared stick, trigger, vibration and mapping pages with the Corvat's pictures,
 * geometry and key views, then registers a factory for each under its family. Registration happens
 * while static objects are initialised, but a profile is built inside the factory, so the variant
 * is read when a tab is made. CorvatMacroTab borrows the mapping picture's size and place from
 * here.
 */
#include "models/corvat/CorvatTabs.h"

#include "models/corvat/CorvatChooseKeyView.h"
#include "models/corvat/CorvatProfile.h"

#include "gamepad/views/CustomImageView.h"
#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/TriggerTabPage.h"
#include "gamepad/views/VibrationTabPage.h"

namespace CorvatTabs {

// The picture names are resolved at this call: those in a returned profile do not follow a later
// change of variant, which takes a new profile to show.
ControllerTabProfile profile()
{
    ControllerTabProfile p;
    p.fields = CorvatProfile::fields();
    p.stickPicture = CorvatProfile::frontPicture();
    p.stickLayout = stickLayout();
    p.triggerPicture = CorvatProfile::triggerPicture();
    p.vibrationPicture = CorvatProfile::frontPicture();
    p.plainPictureNames = true;
    p.sliderGap = 72;
    p.rawPreviews = true;
    p.switchTriggerKnob = false;
    p.triggerSwapTitle = QStringLiteral("交换 LT / RT 键");
    p.vibrationHint = QStringLiteral("* 请按住 LT / RT 键测试振动");
    p.vibrationTestDelayMs = 200;
    return p;
}

StickPictureLayout stickLayout()
{
    StickPictureLayout l;
    l.frame = {479, 370};
    l.leftStick = {30 + 72, 40 + 72};
    // Offsets from the middle of the 479 x 370 frame: 239.5 + 68 = 307.5 and 185 + 2 = 187.
    // Dividing by 2.0 keeps the half that integer division would drop.
    l.rightStick = {479 / 2.0 + 68, 370 / 2.0 + 2};
    // The pad's arrows, up, left, down, right.
    l.arrows = {{{165, 156, 20, 18}, {138, 181, 18, 20}, {165, 208, 20, 18}, {193, 181, 18, 20}}};
    return l;
}

MappingViewProfile mappingProfile()
{
    MappingViewProfile p;
    p.fields = CorvatProfile::fields();
    // A callback, unlike the fixed names in profile(): variant and platform are read again at each
    // call, so a later call can return another picture.
    p.picture = [](bool back) { return back ? CorvatProfile::backPicture() : CorvatProfile::frontPicture(); };
    p.makeKeyImage = [](quint8 key, bool chooser, QWidget *parent) -> KeyImageView * {
        return new CorvatCustomImageView(key, chooser, parent);
    };
    // The shared page deals in raw key bytes, so keys are cast on the way in and back out, with
    // the order of the offered keys kept.
    p.chooserKeys = [](quint8 key, GamepadMode platform) {
        QList<quint8> out;
        for (CorvatKeyType k : CorvatChooseKeyView::offeredKeys(CorvatKeyType(key), true, platform))
            out.append(quint8(k));
        return out;
    };
    p.pictureSize = {479, 370};
    p.pictureTop = 30;
    return p;
}

} // namespace CorvatTabs

namespace {

using CorvatTabs::family;

// The calls are chained with &&, so a registration that returns false stops the ones after it, and
// the order below decides which tabs would then be absent.
const bool registeredCorvatTabs =
    FunctionTabPages::registerTab(family, FunctionType::lundenMapping,
                                  [](QWidget *parent) -> FunctionTabPage * {
                                      auto *view = new ControllerMappingView(CorvatTabs::mappingProfile(), parent);
                                      view->setObjectName(QStringLiteral("CorvatMappingView"));
                                      return view;
                                  })
    && FunctionTabPages::registerTab(family, FunctionType::lundenJoy,
                                     [](QWidget *parent) -> FunctionTabPage * {
                                         auto *page = new StickTabPage(CorvatTabs::profile(), parent);
                                         page->setObjectName(QStringLiteral("VexleyJoyView"));
                                         return page;
                                     })
    && FunctionTabPages::registerTab(family, FunctionType::lundenTrigger,
                                     [](QWidget *parent) -> FunctionTabPage * {
                                         auto *page = new TriggerTabPage(CorvatTabs::profile(), parent);
                                         page->setObjectName(QStringLiteral("CorvatTriggersView"));
                                         return page;
                                     })
    && FunctionTabPages::registerTab(family, FunctionType::lundenVibration,
                                     [](QWidget *parent) -> FunctionTabPage * {
                                         auto *page = new VibrationTabPage(CorvatTabs::profile(), parent);
                                         page->setObjectName(QStringLiteral("CorvatVibrationView"));
                                         return page;
                                     });

} // namespace

/*
 * Provides the stick, trigger and vibration tabs by giving the shared tab pages one Lunden profile
 * of field offsets and picture names. The tabs are registered during static initialisation under
 * the family name that the function page's options use.
 */
#include "models/lunden/LundenTabs.h"

#include "gamepad/views/StickTabPage.h"
#include "gamepad/views/TriggerTabPage.h"
#include "gamepad/views/VibrationTabPage.h"
#include "models/lunden/LundenProfile.h"

namespace LundenTabs {

ControllerTabProfile profile()
{
    ControllerTabProfile p;
    p.fields = LundenProfile::fields();
    p.stickPicture = QStringLiteral("LundenMapping");
    p.triggerPicture = QStringLiteral("wrlundenNew");
    p.vibrationPicture = QStringLiteral("LundenMapping");
    return p;
}

} // namespace LundenTabs

namespace {

// Must equal the family in the page options, and must stay above the registration: constants in
// one file are initialised from top to bottom.
const QString kLundenTabsFamily = QStringLiteral("lunden");

// The && chain runs the registrations in order and stops at the first that returns false, leaving
// the later tabs unregistered.
const bool registeredLundenTabs = FunctionTabPages::registerTab(kLundenTabsFamily, FunctionType::lundenJoy,
                                                      [](QWidget *parent) -> FunctionTabPage * {
                                                          // The profile is built when a page is made, not at
                                                          // registration.
                                                          return new StickTabPage(LundenTabs::profile(), parent);
                                                      })
    && FunctionTabPages::registerTab(kLundenTabsFamily, FunctionType::lundenTrigger,
                                     [](QWidget *parent) -> FunctionTabPage * {
                                         return new TriggerTabPage(LundenTabs::profile(), parent);
                                     })
    && FunctionTabPages::registerTab(kLundenTabsFamily, FunctionType::lundenVibration,
                                     [](QWidget *parent) -> FunctionTabPage * {
                                         return new VibrationTabPage(LundenTabs::profile(), parent);
                                     });

} // namespace

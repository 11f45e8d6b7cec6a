#include "models/corvat/CorvatFunctionVC.h"
#include "models/corvat/CorvatModel.h"

#include "models/corvat/CorvatTabs.h"

#include "kit/PageFactory.h"

#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "platform/Logging.h"

#include <QLabel>

namespace {

ControllerFunctionPageOptions corvatFunctionPageOptions()
{
    using F = FunctionType;
    ControllerFunctionPageOptions options;
    options.family = CorvatTabs::family;
    options.tabs = {F::lundenMapping,   F::lundenJoy,   F::lundenTrigger, F::lundenVibration,
                    F::lundenMacro,     F::light,       F::gyroscope};
    options.pollIntervalMs = CorvatFunctionVC::pollIntervalMs;
    options.titleWidth = 400;
    options.slotPicture = true;
    options.followsWindowRestore = true;
    options.releasesPollHold = false;
    options.openerHandlerFirst = true;
    // Not rebuilt on a language change; its titles follow the language.
    options.languageChange = ControllerFunctionPageOptions::LanguageChange::titlesOnly;
    return options;
}

} // namespace

CorvatFunctionVC::CorvatFunctionVC(QWidget *parent) : FunctionPageWithBar(corvatFunctionPageOptions(), parent)
{
    setObjectName(QStringLiteral("CorvatFunctionVC"));
    buildPage();
}

void CorvatFunctionVC::registerPage()
{
    PageFactory::registerPage(QStringLiteral("CorvatFunctionVC"), [] { return new CorvatFunctionVC; });
}

QString CorvatFunctionVC::profileName() const
{
    return CorvatConfigData::shared().currentCorvatConfig.fileName.text();
}

void CorvatFunctionVC::setConfigModel(const CorvatSlotModel &config)
{
    CorvatConfigData::shared().currentCorvatConfig = config;
    titleDetailLb->setText(config.fileName.text());
    refreshTabs();
}

void CorvatFunctionVC::beforeTabShown()
{
    DeviceHub *hub = DeviceHub::shared();
    const auto device = hub ? hub->connectedGamepadDevice : nullptr;
    if (!device || device->isRemoved())
        return;
    // Nothing written since the last save: nothing to keep.
    if (!device->hasUnsavedPieces())
        return;
    if (device->isWaitingForResponse()) {
        // Cancelling it would lose a tab's write; that write ends in a save.
        debugLog() << "function page: save skipped, a request is on its way";
        return;
    }
    device->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
}

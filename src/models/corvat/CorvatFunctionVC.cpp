#include "models/corvat/CorvatFunctionVC.h"
#include "models/corvat/CorvatModel.h"

#include "models/corvat/CorvatTabs.h"

#include "kit/PageFactory.h"

#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/SlotFieldWriter.h"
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
    // The save takes its turn in the controller's line, behind what is out
    // there (a tab's write ends in a save of its own); written then, it
    // lets the line go, its answer being the controller object's.
    const std::shared_ptr<ControllerWriteLine> line = ControllerWriteSession::shared().lineOf(device);
    auto *turn = new QObject(&ControllerWriteSession::shared());
    const std::weak_ptr<GamepadDevice> to = device;
    line->hold(turn, [line, turn, to] {
        // Nothing written since the last save: nothing to keep.
        if (const auto d = to.lock(); d && !d->isRemoved() && d->hasUnsavedPieces()) {
            if (d->isWaitingForResponse())
                // Cancelling it would lose a tab's write; that write ends in a save.
                debugLog() << "function page: save skipped, a request is on its way";
            else
                d->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
        }
        line->letGo(turn);
        turn->deleteLater();
    }, [turn] { turn->deleteLater(); });
}

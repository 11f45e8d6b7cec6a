#include "models/plinket/PlinketMacroRecorder.h"

#include "macro/ControllerMacroCacheManager.h"
#include "models/plinket/PlinketMacroSteps.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"

namespace PlinketMacroRecorder {

GamePadMacroRecordView::Flavour flavour(ControllerMacroCacheManager &cache)
{
    GamePadMacroRecordView::Flavour f;
    f.toItems = [](const QList<RecordContent> &steps) { return PlinketMacroSteps::macroItems(steps); };
    f.toSteps = [](const QList<PavlinMacroKeyModel> &items) { return PlinketMacroSteps::macroRecords(items); };
    f.cache = &cache;
    f.keyReporting = [](bool recording) { GamepadManager::shared().controlNeedStop = !recording; };
    f.shown = [] {
        DeviceHub *hub = DeviceHub::shared();
        if (hub && hub->connectedGamepadDevice)
            hub->connectedGamepadDevice->armAndWriteCommand(GamepadCustomCommand::customHidReportDataSwitchCmd,
                                                            QByteArray(1, '\x01'));
    };
    f.loopDefaults = false;
    return f;
}

GamePadMacroRecordView *make(ControllerMacroCacheManager &cache, QWidget *parent)
{
    auto *view = new GamePadMacroRecordView(parent);
    view->setFlavour(flavour(cache));
    return view;
}

} // namespace PlinketMacroRecorder

#include "models/plinket/PlinketMacroRecorder.h"

#include "macro/ControllerMacroCacheManager.h"
#include "models/plinket/PlinketMacroSteps.h"

#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "gamepad/GamepadKeyReporting.h"

namespace PlinketMacroRecorder {

GamePadMacroRecordView::Flavour flavour(ControllerMacroCacheManager &cache)
{
    GamePadMacroRecordView::Flavour f;
    f.toItems = [](const QList<RecordContent> &steps) { return PlinketMacroSteps::macroItems(steps); };
    f.toSteps = [](const QList<PavlinMacroKeyModel> &items) { return PlinketMacroSteps::macroRecords(items); };
    f.cache = &cache;
    f.keyReporting = [](bool recording) { GamepadManager::shared().controlNeedStop = !recording; };
    // The controller shown as the editor shows is the one switched, in its
    // turn in that controller's line (behind a write still out).
    f.shown = [] {
        DeviceHub *hub = DeviceHub::shared();
        if (hub && hub->connectedGamepadDevice)
            writeKeyReportingFrameInTurn(hub->connectedGamepadDevice, KeyReportingFrame{0, 1}, nullptr);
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

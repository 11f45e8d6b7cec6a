#include "gamepad/GamepadKeyReporting.h"

#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "device/KDeviceManager.h"
#include "device/KeyReportingSwitch.h"
#include "gamepad/ControllerWriteSession.h"
#include "gamepad/SlotFieldWriter.h"
#include "gamepad/KSaveGamepadData.h"
#include "platform/Logging.h"

#include <QPointer>

bool sendKeyReportingSwitch(bool stop)
{
    return writeKeyReportingSwitch(stop, DeviceHub::shared(), KSaveGamepadData::shared().connectType);
}

void switchKeyReportingInTurn(bool stop, QObject *context, std::function<void(bool written)> done)
{
    using T = DeviceType;
    const DeviceType kind = KDeviceManager::shared().connectedDevice;
    const bool controller = kind == T::Lunden || kind == T::LundenBoot || kind == T::Corvat || kind == T::S_Gassin
                            || kind == T::S_Plinket;
    DeviceHub *hub = DeviceHub::shared();
    const auto device = hub ? hub->connectedGamepadDevice : nullptr;
    if (!controller || !device) {
        const bool written = sendKeyReportingSwitch(stop);
        if (done)
            done(written);
        return;
    }
    // Written in its turn, to the controller asked of; the line is let go
    // once it is written (its answer, resend and give-up are the controller
    // object's), so what follows it is not held up by a late answer.
    const KeyReportingFrame frame = controllerKeyReportingFrame(stop, kind, KSaveGamepadData::shared().connectType);
    ControllerWriteSession &session = ControllerWriteSession::shared();
    const std::shared_ptr<ControllerWriteLine> line = session.lineOf(device);
    auto *turn = new QObject(&session);
    const QPointer<QObject> guard(context);
    const bool guarded = context != nullptr;
    const std::weak_ptr<GamepadDevice> to = device;
    const auto tell = [done, guard, guarded](bool written) {
        if (done && (!guarded || guard))
            done(written);
    };
    line->hold(turn, [line, turn, to, frame, tell] {
        const auto d = to.lock();
        const bool written = d && !d->isRemoved();
        if (written)
            d->armAndWriteCommand(GamepadCustomCommand::customHidReportDataSwitchCmd, QByteArray(1, char(frame.data)),
                                  frame.param);
        line->letGo(turn);
        turn->deleteLater();
        tell(written);
    }, [turn, tell] {
        turn->deleteLater();
        tell(false);
    });
}

namespace GamepadKeyReporting {

void setKeyReportingState(bool open, const QString &source)
{
    GamepadManager &gm = GamepadManager::shared();
    debugLog() << QStringLiteral("setKeyReportingState: %1, 来源: %2").arg(open ? "true" : "false", source);
    debugLog() << QStringLiteral("openGassinKey 被修改: %1 -> %2")
                      .arg(gm.openGassinKey() ? "true" : "false", open ? "true" : "false");
    gm.setOpenGassinKey(open);
}

} // namespace GamepadKeyReporting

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

namespace {

bool isControllerKind(DeviceType kind)
{
    using T = DeviceType;
    return kind == T::Lunden || kind == T::LundenBoot || kind == T::Corvat || kind == T::S_Gassin
           || kind == T::S_Plinket;
}

void writeInTurn(const std::shared_ptr<GamepadDevice> &device, const KeyReportingFrame &frame, QObject *context,
                 std::function<void(bool written)> done)
{
    // Written in its turn, to the controller asked of; the line is let go
    // once it is written (its answer, resend and give-up are the controller
    // object's), so what follows it is not held up by a late answer.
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

} // namespace

void writeKeyReportingFrameInTurn(const std::shared_ptr<GamepadDevice> &device, KeyReportingFrame frame,
                                  QObject *context, std::function<void(bool written)> done)
{
    if (!DeviceHub::shared() || !device || device->isRemoved()) {
        if (done)
            done(false);
        return;
    }
    writeInTurn(device, frame, context, std::move(done));
}

void switchKeyReportingInTurn(bool stop, QObject *context, std::function<void(bool written)> done)
{
    const DeviceType kind = KDeviceManager::shared().connectedDevice;
    DeviceHub *hub = DeviceHub::shared();
    const auto device = hub ? hub->connectedGamepadDevice : nullptr;
    if (!isControllerKind(kind) || !device) {
        const bool written = sendKeyReportingSwitch(stop);
        if (done)
            done(written);
        return;
    }
    writeInTurn(device, controllerKeyReportingFrame(stop, kind, KSaveGamepadData::shared().connectType), context,
                std::move(done));
}

void switchKeyReportingInTurn(bool stop, const std::shared_ptr<GamepadDevice> &device, QObject *context,
                              std::function<void(bool written)> done)
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !device || device->isRemoved()) {
        // That controller has gone: nothing goes to another.
        if (done)
            done(false);
        return;
    }
    // Framed for that controller now, whichever card is shown when its turn
    // comes.
    const DeviceType kind = hub->kindOf(device->deviceId());
    if (!isControllerKind(kind)) {
        if (done)
            done(false);
        return;
    }
    writeInTurn(device, controllerKeyReportingFrame(stop, kind, controllerConnectionOf(*device)), context, std::move(done));
}

ConnectionType controllerConnectionOf(const GamepadDevice &device)
{
    for (const AllDeviceModel &entry : KDeviceManager::shared().devices)
        if (entry.holds(&device))
            return entry.connectionType;
    return KSaveGamepadData::shared().connectType;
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

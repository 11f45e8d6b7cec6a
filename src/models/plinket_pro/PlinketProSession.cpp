/*
 * Carries a controller's configuration page from opening to closing: open() reads and parses the
 * block, hands the model to apply(), which fills the shared GamepadManager and
 * PlinketProConfigData, then sends the advanced switch on; close() sends it off as a turn in the
 * write queue. Results arrive later through callbacks, so the controller is held weakly and looked
 * up again before a send.
 */
#include "models/plinket_pro/PlinketProSession.h"

#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProDataManager.h"

#include "device/ByteReader.h"
#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "models/plinket_pro/PlinketProModel.h"
#include "gamepad/KSaveGamepadData.h"
#include "platform/Logging.h"

#include <QPointer>

namespace PlinketProSession {

QString unreadableText()
{
    return QStringLiteral("控制器配置无法读取");
}

QByteArray advancedConfigPacket(bool on)
{
    // The third byte is the switch; open() and close() await the answer under 0x16, so the first
    // byte must agree with them.
    return QByteArray::fromHex(on ? "160001" : "160000");
}

GamepadMode platformOf(quint16 modeWord)
{
    return gamepadModeFromRaw(modeWord).value_or(GamepadMode::xinputMode);
}

std::optional<quint32> editionFromInfo(const QByteArray &info)
{
    // Four bytes from offset 22 end at 26, so a shorter record is turned away before the read.
    if (info.size() < 26)
        return std::nullopt;
    ByteReader r(info);
    r.skip(22);
    return r.u32();
}

void apply(const PlinketProModel &model, const std::shared_ptr<GamepadDevice> &device)
{
    GamepadManager &gm = GamepadManager::shared();
    gm.currentPlatform = platformOf(model.gamepadMode);
    gm.currentSlot = ConfigSlotState::configSlot1;
    PlinketProConfigData &store = PlinketProConfigData::shared();
    store.take(device);
    store.plinketProConfig = model;
    // PlinketProRgbWriter::writeCurrent() pairs this record with currentSlot, so both must stand
    // for slot 0; when the model gives no record for it, the defaults are taken.
    store.currentPlinketProConfig = model.slotModel(0).value_or(PlinketProSingleModel::defaultModel());
}

void open(std::function<void(const std::expected<void, QString> &)> done, PlinketProConfigManager *config)
{
    PlinketProConfigManager &manager = config ? *config : PlinketProConfigManager::shared();
    PlinketProDataManager *transport = manager.transport();
    // The controller opened: the switch that follows the read goes there.
    DeviceHub *hub = DeviceHub::shared();
    const std::weak_ptr<GamepadDevice> opened = hub ? hub->connectedGamepadDevice : nullptr;
    manager.readConfig([done, transport, opened](const PlinketProConfigManager::ReadResult &result) {
        if (!result) {
            debugLog() << "错误" << result.error();
            if (done)
                done(std::unexpected(result.error()));
            return;
        }
        const auto model = PlinketProConfigManager::parseConfig(*result);
        if (!model) {
            if (done)
                done(std::unexpected(unreadableText()));
            return;
        }
        // If the controller has gone meanwhile, lock() gives null: the model is still taken in, no
        // switch is sent, and done hears success.
        PlinketProSession::apply(*model, opened.lock());
        // Awaited by its own command: no other request's answer ends it.
        if (const auto device = opened.lock(); device && !device->isRemoved())
            transport->sendAwaiting(advancedConfigPacket(true), PlinketProDataManager::Config, {0x16, 0}, {}, device);
        if (done)
            done({});
    });
}

void close(PlinketProDataManager *transport, PlinketProConfigManager *config)
{
    // A request of the controller like its writes: it takes its turn after
    // the tabs' writes that are out (a late mapping, the key given next),
    // never cutting in before them.
    PlinketProConfigManager &manager = config ? *config : PlinketProConfigManager::shared();
    // Guarded, since the transport may be destroyed before the turn comes.
    QPointer<PlinketProDataManager> to(transport ? transport : manager.transport());
    PlinketProWriteQueue &line = manager.writeQueue();
    line.run([to, &line](std::function<void()> finished) {
        // To the controller whose page closed, whatever card is shown now.
        const std::shared_ptr<GamepadDevice> device = line.device().lock();
        // Each way out has to call finished, or the writes behind this turn would stay waiting. On
        // a line that is not addressed, a null device does not stop the send.
        if (!to || (line.isAddressed() && (!device || device->isRemoved())))
            return finished();
        to->sendAwaiting(advancedConfigPacket(false), PlinketProDataManager::Config, {0x16, 0},
                         [finished](const HidRequestTransport::Result &) { finished(); }, device);
    });
}

} // namespace PlinketProSession

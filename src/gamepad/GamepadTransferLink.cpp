#include "gamepad/GamepadTransferLink.h"

#include "platform/HidBackend.h"
#include "device/GamepadDevice.h"
#include "device/GamepadManager.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "platform/Logging.h"
#include "platform/Scheduler.h"

GamepadTransferLink::GamepadTransferLink(DeviceHub *hub, QObject *parent) : ConfigTransferLink(parent), m_hub(hub) {}

GamepadTransferLink::~GamepadTransferLink() { release(); }

DeviceHub *GamepadTransferLink::hub() const { return m_hub ? m_hub.data() : DeviceHub::shared(); }

void ControllerRequestWatch::watch(ConfigTransferLink *link, bool *waiting,
                                   const std::shared_ptr<GamepadDevice> &device, std::function<void()> timedOut)
{
    m_timedOut = std::move(timedOut);
    const bool same = m_device.lock() == device;
    sending(device);
    if (same && m_failedConnection)
        return;
    QObject::disconnect(m_failedConnection);
    m_failedConnection = QObject::connect(device.get(), &GamepadDevice::requestFailed, link,
                                          [this, link, waiting](GamepadDevice::Failure failure) {
                                              if (!*waiting)
                                                  return;
                                              if (failure == GamepadDevice::Failure::TimedOut && m_timedOut)
                                                  m_timedOut();
                                              *waiting = false;
                                              emit link->failed(GamepadTransferLink::failureText(int(failure)));
                                          });
}

void ControllerRequestWatch::sending(const std::shared_ptr<GamepadDevice> &device)
{
    m_device = device;
    // The write that follows arms the device's next request.
    m_cycle = device ? device->cycleCount() + 1 : -1;
}

void ControllerRequestWatch::cancel(qint64 cycle) const
{
    auto device = m_device.lock();
    if (device && device->cycleCount() == cycle)
        device->cancelPendingRequest();
}

void ControllerRequestWatch::awaiting(qint32 deviceId, quint16 command, std::optional<quint32> offset)
{
    m_awaitDevice = deviceId;
    m_awaitCommand = command;
    m_awaitOffset = offset;
}

void ControllerRequestWatch::oweAnswers(DeviceHub *hub) const
{
    if (!hub || !m_awaitCommand)
        return;
    hub->controllerAnswers().owe(m_awaitDevice, m_awaitCommand, m_awaitOffset, GamepadTransferLink::owedPerRequest,
                                 hub->scheduler()->now() + GamepadTransferLink::owedForMs);
}

void ControllerRequestWatch::oweOtherSendings(DeviceHub *hub) const
{
    const std::shared_ptr<GamepadDevice> device = m_device.lock();
    if (!hub || !device || !m_awaitCommand)
        return;
    const int sendings = device->sendingsOf(m_cycle);
    if (sendings > 1)
        hub->controllerAnswers().owe(m_awaitDevice, m_awaitCommand, m_awaitOffset, int(sendings - 1),
                                     hub->scheduler()->now() + GamepadTransferLink::owedForMs);
}

QString GamepadTransferLink::failureText(int deviceFailure)
{
    switch (GamepadDevice::Failure(deviceFailure)) {
    case GamepadDevice::Failure::TimedOut:
        return noAnswerText();
    case GamepadDevice::Failure::DeviceRemoved:
        return deviceLostText();
    case GamepadDevice::Failure::WriteFailed:
        break;
    }
    return writeFailedText();
}

bool GamepadTransferLink::send(Request kind, const QByteArray &packet)
{
    m_reasks = 0;
    return arm(kind, packet);
}

void ControllerPin::address(const std::shared_ptr<GamepadDevice> &device)
{
    m_address = device;
    m_addressId = device ? device->deviceId() : 0;
    m_addressed = device != nullptr;
}

std::shared_ptr<GamepadDevice> ControllerPin::next(DeviceHub *hub) const
{
    if (!m_addressed)
        return nullptr;
    // The controller's object made again (the same device id) is the same
    // controller.
    const std::shared_ptr<GamepadDevice> shown = hub ? hub->connectedGamepadDevice : nullptr;
    if (shown && shown->deviceId() == m_addressId && !shown->isRemoved())
        return shown;
    const std::shared_ptr<GamepadDevice> own = m_address.lock();
    return own && !own->isRemoved() ? own : nullptr;
}

bool GamepadTransferLink::answerIntact(const QByteArray &payload) const
{
    DeviceHub *h = hub();
    if (!h)
        return true;
    // The report being dispatched: its header's CRC-16 covers the payload.
    const QByteArray report = h->currentReport();
    const auto header = GamepadHeader::fromBytes(GlobalTool::clampedSubdata(report, 2, GamepadHeader::size));
    if (!header || header->crc16 == 0)
        return true; // no CRC carried
    return header->crc16 == GlobalTool::crc16Modbus(payload);
}

bool GamepadTransferLink::arm(Request kind, const QByteArray &packet)
{
    if (kind == Request::Open)
        return false; // the controllers' writes need no opening command
    m_kind = kind;
    m_packet = packet;
    DeviceHub *h = hub();
    const std::shared_ptr<GamepadDevice> device = m_pin.next(h);
    if (!h || !device) {
        if (!m_pin.isAddressed())
            debugLog() << "controller request not sent: no controller was named for it";
        return false;
    }
    const auto header = GamepadHeader::fromBytes(packet);
    // The device object builds the erase request itself from the region.
    if (kind == Request::MacroErase && !header)
        return false;

    // The answer is awaited on this controller alone, by the command asked
    // (and the offset, for the configuration block's reads and writes):
    // another controller's answer, or this one's to an earlier request,
    // never ends this request.
    const quint32 offset = header ? header->offset : 0;
    GamepadCustomCommand command = GamepadCustomCommand::customReadDataCmd;
    std::optional<quint32> named = offset;
    switch (kind) {
    case Request::Read:
        break;
    case Request::Write:
    case Request::MacroBind:
        command = GamepadCustomCommand::customWriteDataCmd;
        break;
    case Request::Save:
        command = GamepadCustomCommand::customSaveDataCmd;
        named = std::nullopt;
        break;
    case Request::MacroRead:
        command = GamepadCustomCommand::customReadRecordMacroData;
        named = std::nullopt;
        break;
    case Request::MacroWrite:
        command = GamepadCustomCommand::customWriteRecordMacroData;
        named = std::nullopt;
        break;
    case Request::MacroErase:
        command = GamepadCustomCommand::customEraseRecordMacroData;
        named = std::nullopt;
        break;
    case Request::LightMode:
        command = GamepadCustomCommand::customSetRGBThemeColorCmd;
        named = std::nullopt;
        break;
    case Request::LightQuery:
        command = GamepadCustomCommand::customGetRGBThemeColorCmd;
        named = std::nullopt;
        break;
    case Request::Open:
        return false;
    }
    m_watch.awaiting(device->deviceId(), rawValue(command), named);

    const quint64 generation = ++m_generation;
    ControllerAnswers &answers = h->controllerAnswers();
    answers.drop(this);
    m_waiting = false;
    QPointer<GamepadTransferLink> self(this);
    const std::weak_ptr<GamepadDevice> to = device;
    // Held back while an answer the controller owes could be taken for
    // this one's; then written, on its own task.
    m_holding = answers.ask(device->deviceId(),
                            {.command = rawValue(command),
                             .offset = named,
                             .answered = [self, generation](const QByteArray &payload) {
                                 if (self)
                                     self->onAnswer(generation, payload);
                             },
                             .refused = [self, generation] {
                                 if (self)
                                     self->onError(generation);
                             },
                             .owner = this},
                            [self, generation, to] {
                                if (self)
                                    self->write(generation, to);
                            });
    return true;
}

void GamepadTransferLink::write(quint64 generation, const std::weak_ptr<GamepadDevice> &to)
{
    if (generation != m_generation)
        return;
    const bool held = std::exchange(m_holding, false);
    // Its controller, or the object made again for it meanwhile.
    const std::shared_ptr<GamepadDevice> device = held ? m_pin.next(hub()) : to.lock();
    if (!device || device->isRemoved()) {
        // Gone while the request was held: it fails as the device lost.
        if (DeviceHub *h = hub())
            h->controllerAnswers().drop(this);
        emit failed(deviceLostText());
        return;
    }
    if (held)
        emit sent();
    m_watch.watch(this, &m_waiting, device, [this] { m_watch.oweAnswers(hub()); });
    m_waiting = true;
    m_cycle = device->cycleCount() + 1;
    const QByteArray packet = m_packet;
    const auto header = GamepadHeader::fromBytes(packet);
    switch (m_kind) {
    case Request::Read:
        device->armAndWriteCommand(GamepadCustomCommand::customReadDataCmd, packet, 0, 0,
                                   HIDGamepadWriteControlType::Type_readConfig);
        break;
    case Request::Write:
        GamepadManager::shared().gamepadWriteType = HIDGamepadWriteControlType::Type_WriteConfig;
        device->armAndWriteCommand(GamepadCustomCommand::customWriteDataCmd, packet, 0, 0,
                                   HIDGamepadWriteControlType::Type_WriteConfig);
        break;
    case Request::Save:
        // The device object builds the save command's header itself.
        device->armAndWriteCommand(GamepadCustomCommand::customSaveDataCmd);
        break;
    case Request::MacroRead:
        device->armAndWriteCommand(GamepadCustomCommand::customReadRecordMacroData, packet);
        break;
    case Request::MacroWrite:
        device->armAndWriteCommand(GamepadCustomCommand::customWriteRecordMacroData, packet);
        break;
    case Request::MacroErase:
        // Its own header: the platform and slot the erase was asked for.
        device->armAndWriteCommand(GamepadCustomCommand::customEraseRecordMacroData,
                                   packet.left(GamepadHeader::size), 0, header ? header->offset : 0);
        break;
    case Request::MacroBind:
        GamepadManager::shared().gamepadWriteType = HIDGamepadWriteControlType::Type_BindMacro;
        device->armAndWriteCommand(GamepadCustomCommand::customWriteDataCmd, packet);
        break;
    case Request::LightMode:
        device->armAndWriteCommand(GamepadCustomCommand::customSetRGBThemeColorCmd, packet);
        break;
    case Request::LightQuery:
        device->armAndWriteCommand(GamepadCustomCommand::customGetRGBThemeColorCmd, packet);
        break;
    case Request::Open:
        break;
    }
}

void GamepadTransferLink::onAnswer(quint64 generation, const QByteArray &payload)
{
    // Only the answer to the request now pending counts.
    if (generation != m_generation || !m_waiting)
        return;
    m_watch.oweOtherSendings(hub());
    if ((m_kind == Request::Read || m_kind == Request::MacroRead) && !answerIntact(payload)) {
        m_waiting = false;
        if (m_reasks >= reaskLimit)
            return emit failed(corruptAnswerText());
        ++m_reasks;
        // Asked again once the handler that brought the answer has returned.
        DeviceHub *h = hub();
        Scheduler *s = h ? h->scheduler() : Scheduler::instance();
        s->schedule(0, [self = QPointer(this), generation] {
            if (self && self->m_generation == generation)
                self->arm(self->m_kind, self->m_packet);
        }, this);
        return;
    }
    m_waiting = false;
    emit answered(payload);
}

void GamepadTransferLink::onError(quint64 generation)
{
    if (generation != m_generation || !m_waiting)
        return;
    m_watch.oweOtherSendings(hub());
    m_waiting = false;
    emit failed(errorAnswerText());
}

void GamepadTransferLink::removeHandlers()
{
    DeviceHub *h = hub();
    if (!h)
        return;
    h->controllerAnswers().drop(this);
    if (m_kind == Request::MacroBind
        && GamepadManager::shared().gamepadWriteType == HIDGamepadWriteControlType::Type_BindMacro)
        GamepadManager::shared().gamepadWriteType = HIDGamepadWriteControlType::Type_None;
}

void GamepadTransferLink::release()
{
    ++m_generation;
    // A request held, unsent, owes nothing (its wait is dropped below).
    m_holding = false;
    if (m_waiting) {
        m_waiting = false;
        // The transfer was given up while a request was still pending: its
        // answers may still come.
        m_watch.oweAnswers(hub());
        m_watch.cancel(m_cycle);
    }
    removeHandlers();
}

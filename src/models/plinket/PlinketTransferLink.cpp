#include "models/plinket/PlinketTransferLink.h"

#include "models/plinket/PlinketDataManager.h"

#include "device/GamepadDevice.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "gamepad/GamepadTransferLink.h"
#include "platform/Logging.h"

PlinketTransferLink::PlinketTransferLink(DeviceHub *hub, QObject *parent) : ConfigTransferLink(parent), m_hub(hub) {}

PlinketTransferLink::~PlinketTransferLink() { release(); }

DeviceHub *PlinketTransferLink::hub() const { return m_hub ? m_hub.data() : DeviceHub::shared(); }

namespace {

// The command an answer to a request of `kind` names.
quint16 plinketAnsweredCommand(ConfigTransferLink::Request kind)
{
    using Request = ConfigTransferLink::Request;
    switch (kind) {
    case Request::Read: return 0x0002;
    case Request::Write:
    case Request::MacroBind: return 0x0001;
    case Request::Save: return 0x0006;
    case Request::MacroRead: return 0x0102;
    case Request::MacroWrite: return 0x0103;
    case Request::MacroErase: return 0x0104;
    case Request::Open:
    case Request::LightMode:
    case Request::LightQuery: break;
    }
    return 0;
}

// Whether the controller takes requests of `kind`: its writes need no
// opening command, and it has no light requests.
bool plinketOffers(ConfigTransferLink::Request kind)
{
    using Request = ConfigTransferLink::Request;
    return kind != Request::Open && kind != Request::LightMode && kind != Request::LightQuery;
}

} // namespace

bool PlinketTransferLink::send(Request kind, const QByteArray &packet)
{
    if (!plinketOffers(kind))
        return false;
    DeviceHub *h = hub();
    const std::shared_ptr<GamepadDevice> device = h ? m_pin.next(h) : nullptr;
    if (!device) {
        if (!m_pin.isAddressed())
            debugLog() << "Plinket request not sent: no controller was named for it";
        return false;
    }
    PlinketDataManager *dm = PlinketDataManager::of(h);
    if (m_manager && m_manager != dm) {
        removeHandlers();
        letGo();
    }
    m_manager = dm;
    if (m_holding)
        return sendNow(kind, packet);
    // The first request of a transfer waits for the manager (a request
    // still in line is superseded).
    letGo();
    m_inLine = true;
    QPointer<PlinketTransferLink> self(this);
    dm->hold(this, [self, kind, packet] {
        if (!self)
            return;
        self->m_inLine = false;
        self->m_holding = true;
        if (!self->sendNow(kind, packet))
            emit self->failed(GamepadTransferLink::deviceLostText());
    });
    return true;
}

bool PlinketTransferLink::sendNow(Request kind, const QByteArray &packet)
{
    DeviceHub *h = hub();
    PlinketDataManager *dm = m_manager;
    const std::shared_ptr<GamepadDevice> device = h ? m_pin.next(h) : nullptr;
    if (!device || !dm || !plinketOffers(kind))
        return false;
    const auto asked = GamepadHeader::fromBytes(packet);
    // An erase goes out with the header it was asked with, or not at all.
    if (kind == Request::MacroErase && !asked)
        return false;
    m_asked = asked ? *asked : GamepadHeader{};
    m_kind = kind;
    m_packet = packet;

    const quint64 generation = ++m_generation;
    // The answer is awaited on this controller alone, by the command asked
    // (and the offset, for the block's reads and writes): another
    // controller's answers, and this one's to other requests, end nothing.
    ControllerAnswers &answers = h->controllerAnswers();
    answers.drop(this);
    m_waiting = false;
    const quint16 command = plinketAnsweredCommand(kind);
    const bool offsetNamed = kind == Request::Read || kind == Request::Write || kind == Request::MacroBind;
    m_watch.awaiting(device->deviceId(), command,
                     offsetNamed ? std::optional<quint32>(m_asked.offset) : std::nullopt);
    QPointer<PlinketTransferLink> self(this);
    const std::weak_ptr<GamepadDevice> to = device;
    // Held back while an answer the controller owes could be taken for
    // this one's; then written, on its own task.
    m_held = answers.ask(device->deviceId(),
                            {.command = command,
                             .offset = offsetNamed ? std::optional<quint32>(m_asked.offset) : std::nullopt,
                             .answered = [self, generation](const QByteArray &payload) {
                                 if (self)
                                     self->onAnswer(generation, payload);
                             },
                             .refused = [self, generation, command] {
                                 if (self)
                                     self->onError(generation, command);
                             },
                             .owner = this},
                            [self, generation, to] {
                                if (self)
                                    self->write(generation, to);
                            });
    return true;
}

void PlinketTransferLink::write(quint64 generation, const std::weak_ptr<GamepadDevice> &to)
{
    if (generation != m_generation)
        return;
    const bool held = std::exchange(m_held, false);
    // Its controller, or the object made again for it meanwhile.
    const std::shared_ptr<GamepadDevice> device = held ? m_pin.next(hub()) : to.lock();
    PlinketDataManager *dm = m_manager;
    if (!device || device->isRemoved() || !dm) {
        // Gone while the request was held: it fails as the device lost.
        if (DeviceHub *h = hub())
            h->controllerAnswers().drop(this);
        emit failed(GamepadTransferLink::deviceLostText());
        return;
    }
    if (held)
        emit sent();
    m_watch.watch(this, &m_waiting, device, [this] { m_watch.oweAnswers(hub()); });
    m_waiting = true;
    m_cycle = device->cycleCount() + 1;
    const QByteArray packet = m_packet;
    switch (m_kind) {
    case Request::Read:
        dm->readConfigData(packet, device);
        break;
    case Request::Write:
    case Request::MacroBind:
        dm->writeConfigData(packet, device);
        break;
    case Request::Save:
        dm->saveData(device);
        break;
    case Request::MacroRead:
        dm->readMacroData(packet, device);
        break;
    case Request::MacroWrite:
        dm->writeMacroData(packet, device);
        break;
    case Request::MacroErase:
        // Its own header: the platform and slot the erase was asked for, not
        // those shown when it goes.
        dm->eraseMacroRegion(packet.left(GamepadHeader::size), m_asked.offset, device);
        break;
    case Request::Open:
    case Request::LightMode:
    case Request::LightQuery:
        break; // not offered
    }
}

void PlinketTransferLink::onAnswer(quint64 generation, const QByteArray &payload)
{
    if (generation != m_generation || !m_waiting || !m_manager)
        return;
    if (m_kind == Request::Read || m_kind == Request::MacroRead) {
        // A read answer names the offset asked for; a CRC it carries covers
        // its payload. Anything else answers some other request.
        const GamepadHeader &h = m_manager->lastReply().header;
        if (h.offset != m_asked.offset || (h.crc16 != 0 && h.crc16 != GlobalTool::crc16Modbus(payload))) {
            debugLog() << "Plinket answer dropped: offset" << h.offset << "asked" << m_asked.offset;
            return;
        }
    }
    m_waiting = false;
    m_watch.oweOtherSendings(hub());
    emit answered(payload);
}

void PlinketTransferLink::onError(quint64 generation, quint16 command)
{
    if (generation != m_generation || !m_waiting)
        return;
    if (command != plinketAnsweredCommand(m_kind)) {
        debugLog() << "Plinket error answer dropped: it names" << command << "not the command asked";
        return;
    }
    m_waiting = false;
    m_watch.oweOtherSendings(hub());
    emit failed(GamepadTransferLink::errorAnswerText());
}

void PlinketTransferLink::removeHandlers()
{
    if (DeviceHub *h = hub())
        h->controllerAnswers().drop(this);
}

void PlinketTransferLink::letGo()
{
    if (!m_inLine && !m_holding)
        return;
    m_inLine = false;
    m_holding = false;
    if (m_manager)
        m_manager->letGo(this);
}

void PlinketTransferLink::release()
{
    ++m_generation;
    // A request held, unsent, owes nothing (its wait is dropped below).
    m_held = false;
    if (m_waiting) {
        m_waiting = false;
        // Given up while a request was still pending: its answers may
        // still come.
        m_watch.oweAnswers(hub());
        m_watch.cancel(m_cycle);
    }
    removeHandlers();
    // The next transfer in line starts.
    letGo();
}

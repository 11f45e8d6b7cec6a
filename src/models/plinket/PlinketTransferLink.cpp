#include "models/plinket/PlinketTransferLink.h"

#include "models/plinket/PlinketDataManager.h"

#include "device/GamepadDevice.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "gamepad/GamepadTransferLink.h"
#include "platform/Logging.h"

// The closure this link puts in the manager's slots; lets release() tell
// its own handlers from those of other requesters.
struct PlinketTransferLink::Answer {
    QPointer<PlinketTransferLink> link;
    quint64 generation = 0;
    void operator()(const QByteArray &payload) const
    {
        if (link)
            link->onAnswer(generation, payload);
    }
    void operator()() const
    {
        if (link)
            link->onAnswer(generation, {});
    }
    void operator()(quint16 command) const
    {
        if (link)
            link->onError(generation, command);
    }
};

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
    if (!device)
        return false;
    // The transfer is the controller's it was asked for, also while it
    // waits in line.
    m_pin.sent(device);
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
    m_pin.sent(device);
    const auto asked = GamepadHeader::fromBytes(packet);
    m_asked = asked ? *asked : GamepadHeader{};
    m_kind = kind;
    m_watch.watch(this, &m_waiting, device);

    const quint64 generation = ++m_generation;
    const Answer answer{this, generation};
    dm->handlerErrorAnswer = answer;
    m_waiting = true;
    m_cycle = device->cycleCount() + 1;
    switch (kind) {
    case Request::Read:
        dm->handlerReadData = answer;
        dm->readConfigData(packet, device);
        break;
    case Request::Write:
    case Request::MacroBind:
        dm->handlerWriteData = answer;
        dm->writeConfigData(packet, device);
        break;
    case Request::Save:
        dm->handlerCustomSaveDataCmd = answer;
        dm->saveData(device);
        break;
    case Request::MacroRead:
        dm->handlerGamepadPlinketReadMacroComplete = answer;
        dm->readMacroData(packet, device);
        break;
    case Request::MacroWrite:
        dm->handlerGamepadPlinketWriteMacroComplete = answer;
        dm->writeMacroData(packet, device);
        break;
    case Request::MacroErase:
        dm->handlerGamepadERASEComplete = answer;
        dm->eraseMacroRegion(m_asked.offset, device);
        break;
    case Request::Open:
    case Request::LightMode:
    case Request::LightQuery:
        break; // not offered (above)
    }
    return true;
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
    emit failed(GamepadTransferLink::errorAnswerText());
}

void PlinketTransferLink::removeHandlers()
{
    PlinketDataManager *dm = m_manager;
    if (!dm)
        return;
    auto drop = [this](auto &slot) {
        if (const auto *a = slot.template target<Answer>(); a && a->link == this)
            slot = nullptr;
    };
    drop(dm->handlerReadData);
    drop(dm->handlerWriteData);
    drop(dm->handlerCustomSaveDataCmd);
    drop(dm->handlerGamepadPlinketReadMacroComplete);
    drop(dm->handlerGamepadPlinketWriteMacroComplete);
    drop(dm->handlerGamepadERASEComplete);
    drop(dm->handlerErrorAnswer);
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
    if (m_waiting) {
        m_waiting = false;
        m_watch.cancel(m_cycle);
    }
    removeHandlers();
    m_pin.release();
    // The next transfer in line starts.
    letGo();
}

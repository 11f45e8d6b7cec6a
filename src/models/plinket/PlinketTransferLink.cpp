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
    void operator()(quint16) const
    {
        if (link)
            link->onError(generation);
    }
};

PlinketTransferLink::PlinketTransferLink(DeviceHub *hub, QObject *parent) : ConfigTransferLink(parent), m_hub(hub) {}

PlinketTransferLink::~PlinketTransferLink() { release(); }

DeviceHub *PlinketTransferLink::hub() const { return m_hub ? m_hub.data() : DeviceHub::shared(); }

bool PlinketTransferLink::send(Request kind, const QByteArray &packet)
{
    if (kind == Request::Open)
        return false; // the controller's writes need no opening command
    DeviceHub *h = hub();
    if (!h || !h->connectedGamepadDevice)
        return false;
    PlinketDataManager *dm = PlinketDataManager::of(h);
    if (m_manager && m_manager != dm)
        removeHandlers();
    m_manager = dm;
    const auto asked = GamepadHeader::fromBytes(packet);
    m_asked = asked ? *asked : GamepadHeader{};
    m_kind = kind;
    const std::shared_ptr<GamepadDevice> device = h->connectedGamepadDevice;
    m_watch.watch(this, &m_waiting, device);

    const quint64 generation = ++m_generation;
    const Answer answer{this, generation};
    dm->handlerErrorAnswer = answer;
    m_waiting = true;
    m_cycle = device->cycleCount() + 1;
    switch (kind) {
    case Request::Read:
        dm->handlerReadData = answer;
        dm->readConfigData(packet);
        break;
    case Request::Write:
    case Request::MacroBind:
        dm->handlerWriteData = answer;
        dm->writeConfigData(packet);
        break;
    case Request::Save:
        dm->handlerCustomSaveDataCmd = answer;
        dm->saveData();
        break;
    case Request::MacroRead:
        dm->handlerGamepadPlinketReadMacroComplete = answer;
        dm->readMacroData(packet);
        break;
    case Request::MacroWrite:
        dm->handlerGamepadPlinketWriteMacroComplete = answer;
        dm->writeMacroData(packet);
        break;
    case Request::MacroErase:
        dm->handlerGamepadERASEComplete = answer;
        dm->eraseMacroRegion(m_asked.offset);
        break;
    case Request::Open:
        break;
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

void PlinketTransferLink::onError(quint64 generation)
{
    if (generation != m_generation || !m_waiting)
        return;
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

void PlinketTransferLink::release()
{
    ++m_generation;
    if (m_waiting) {
        m_waiting = false;
        m_watch.cancel(m_cycle);
    }
    removeHandlers();
}

#include "macro/KeyboardTransferLink.h"

#include "device/ByteReader.h"
#include "device/DeviceHub.h"
#include "device/KData.h"
#include "device/PavlinKBDevice.h"
#include "platform/HidBackend.h"

// The closure this link puts in the hub's slots; release() tells its own
// from those of other requesters by it.
struct KeyboardTransferLink::Answer {
    QPointer<KeyboardTransferLink> link;
    quint64 generation = 0;
    void operator()() const
    {
        // Another keyboard's acknowledgement of the same command is not
        // this link's answer.
        if (link && link->fromOwnKeyboard())
            link->onAnswer(generation);
    }
};

// The closure for the keyboard's error reply while a request is pending.
struct KeyboardTransferLink::Refusal {
    QPointer<KeyboardTransferLink> link;
    quint64 generation = 0;
    void operator()(const QByteArray &report) const
    {
        if (link)
            link->onRefused(generation, report);
    }
};

KeyboardTransferLink::KeyboardTransferLink(DeviceHub *hub, const KeyboardTarget &keyboard, QObject *parent)
    : ConfigTransferLink(parent), m_hub(hub)
{
    const std::shared_ptr<PavlinKBDevice> device = keyboard.lock();
    if (!hub || !device)
        return;
    m_device = device;
    m_deviceId = device->deviceId();
    if (HidBackend *backend = hub->backend()) {
        connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
            if (id != m_deviceId || !m_waiting)
                return;
            m_waiting = false;
            emit failed(deviceLostText());
        });
    }
}

KeyboardTransferLink::~KeyboardTransferLink() { release(); }

bool KeyboardTransferLink::hasDevice() const
{
    const auto device = m_device.lock();
    return device && !device->isRemoved();
}

bool KeyboardTransferLink::send(Request kind, const QByteArray &packet)
{
    const auto device = m_device.lock();
    if (!m_hub || !device || device->isRemoved())
        return false;
    // The request is checked whole before anything is armed: one this link
    // does not offer, or a malformed key assignment, ends here (false) and
    // leaves nothing waiting, and the hub's error-reply slot to whoever
    // holds it.
    std::function<void()> *slot = nullptr;
    std::function<bool()> write;
    switch (kind) {
    case Request::Open:
        m_pendingCmd = ERASE_4K;
        slot = &m_hub->handlerPavlinERASEComplete;
        write = [&] { return device->sendCommand(PavlinCmd(ERASE_4K), packet, 0, 0); };
        break;
    case Request::Write:
        m_pendingCmd = WRITE_FLASH;
        slot = &m_hub->handlerPavlinWriteFlashComplete;
        write = [&] { return device->sendCommand(PavlinCmd(WRITE_FLASH), packet, 0, 0); };
        break;
    case Request::Save: {
        // The key assignment (A3 header, then key, mapping, type): the
        // device builds it for the selected key, which becomes this key.
        ByteReader r(packet);
        r.skip(8);
        const quint32 key = r.u32();
        const quint32 mapping = r.u32();
        if (!r.ok() || quint8(packet.at(0)) != WRITE_MACRO_DATA || key > 255)
            return false;
        m_pendingCmd = WRITE_MACRO_DATA;
        slot = &m_hub->handlerPavlinWriteMacroComplete;
        write = [&device, key, mapping] {
            KData::shared().keyCode = int(key);
            return device->sendCommand(PavlinCmd::KEYBOARD_WRITE_MACRO_DATA_CMD, {}, mapping, 4);
        };
        break;
    }
    case Request::Read:
    case Request::MacroRead:
    case Request::MacroWrite:
    case Request::MacroErase:
    case Request::MacroBind:
    case Request::LightMode:
    case Request::LightQuery:
        return false;
    }
    if (!slot)
        return false;
    *slot = Answer{this, ++m_generation};
    m_hub->handlerPavlinErrorReply = Refusal{this, m_generation};
    m_waiting = true;
    if (write())
        return true;
    release();
    return false;
}

void KeyboardTransferLink::onAnswer(quint64 generation)
{
    if (generation != m_generation || !m_waiting)
        return;
    m_waiting = false;
    emit answered({});
}

bool KeyboardTransferLink::fromOwnKeyboard() const
{
    // A report handed in outside a dispatch names no source.
    const qint32 source = m_hub ? m_hub->currentReportSource() : 0;
    return source == 0 || source == m_deviceId;
}

void KeyboardTransferLink::onRefused(quint64 generation, const QByteArray &report)
{
    if (generation != m_generation || !m_waiting || !fromOwnKeyboard())
        return;
    // An error naming another command refuses another request out on the
    // keyboard (a key save, a light write), not this one.
    const quint8 named = report.size() > 3 ? quint8(report.at(3)) : 0;
    if (named != 0 && named != m_pendingCmd)
        return;
    m_waiting = false;
    emit failed(errorReplyText());
}

void KeyboardTransferLink::removeHandlers()
{
    if (!m_hub)
        return;
    auto mine = [this](const std::function<void()> &slot) {
        const auto *a = slot.target<Answer>();
        return a && a->link == this;
    };
    if (mine(m_hub->handlerPavlinERASEComplete))
        m_hub->handlerPavlinERASEComplete = nullptr;
    if (mine(m_hub->handlerPavlinWriteFlashComplete))
        m_hub->handlerPavlinWriteFlashComplete = nullptr;
    if (mine(m_hub->handlerPavlinWriteMacroComplete))
        m_hub->handlerPavlinWriteMacroComplete = nullptr;
    if (const auto *r = m_hub->handlerPavlinErrorReply.target<Refusal>(); r && r->link == this)
        m_hub->handlerPavlinErrorReply = nullptr;
}

void KeyboardTransferLink::release()
{
    ++m_generation;
    m_waiting = false;
    removeHandlers();
}

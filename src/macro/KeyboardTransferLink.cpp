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
        if (link)
            link->onAnswer(generation);
    }
};

// The closure for the keyboard's error reply while a request is pending.
struct KeyboardTransferLink::Refusal {
    QPointer<KeyboardTransferLink> link;
    quint64 generation = 0;
    void operator()(const QByteArray &) const
    {
        if (link)
            link->onRefused(generation);
    }
};

KeyboardTransferLink::KeyboardTransferLink(DeviceHub *hub, QObject *parent) : ConfigTransferLink(parent), m_hub(hub)
{
    if (!hub || !hub->connectedPavlinKBDevice)
        return;
    m_device = hub->connectedPavlinKBDevice;
    m_deviceId = hub->connectedPavlinKBDevice->deviceId();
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
        slot = &m_hub->handlerPavlinERASEComplete;
        write = [&] { return device->sendCommand(PavlinCmd(ERASE_4K), packet, 0, 0); };
        break;
    case Request::Write:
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

void KeyboardTransferLink::onRefused(quint64 generation)
{
    if (generation != m_generation || !m_waiting)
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

#include "macro/KeyboardTransferLink.h"

#include "device/ByteReader.h"
#include "device/HIDManager.h"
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

KeyboardTransferLink::KeyboardTransferLink(HIDManager *hub, QObject *parent) : ConfigTransferLink(parent), m_hub(hub)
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
    if (!m_hub || !device || device->isRemoved() || kind == Request::Read)
        return false;
    const Answer answer{this, ++m_generation};
    m_waiting = true;
    switch (kind) {
    case Request::Open:
        m_hub->handlerPavlinERASEComplete = answer;
        return device->sendCommand(PavlinCmd(ERASE_4K), packet, 0, 0);
    case Request::Write:
        m_hub->handlerPavlinWriteFlashComplete = answer;
        return device->sendCommand(PavlinCmd(WRITE_FLASH), packet, 0, 0);
    case Request::Save: {
        // The command's own offset and length are those its header names.
        ByteReader r(packet);
        r.skip(4);
        const quint32 offset = r.u32();
        m_hub->handlerPavlinWriteConfig = answer;
        return device->sendCommand(PavlinCmd(WRITE_DATA), packet, r.ok() ? offset : 0, 4);
    }
    case Request::Read:
        break;
    }
    return false;
}

void KeyboardTransferLink::onAnswer(quint64 generation)
{
    if (generation != m_generation || !m_waiting)
        return;
    m_waiting = false;
    emit answered({});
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
    if (mine(m_hub->handlerPavlinWriteConfig))
        m_hub->handlerPavlinWriteConfig = nullptr;
}

void KeyboardTransferLink::release()
{
    ++m_generation;
    m_waiting = false;
    removeHandlers();
}

#include "models/corvat/CorvatPinnedLink.h"

#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "gamepad/GamepadTransferLink.h"
#include "platform/Logging.h"

#include <utility>

CorvatPinnedLink::CorvatPinnedLink(QObject *parent)
    : ConfigTransferLink(parent), m_inner(new GamepadTransferLink(nullptr, this))
{
    if (DeviceHub *hub = DeviceHub::shared(); hub && hub->connectedGamepadDevice) {
        m_device = hub->connectedGamepadDevice;
        m_picked = true;
    }
    connect(m_inner, &ConfigTransferLink::answered, this, &ConfigTransferLink::answered);
    connect(m_inner, &ConfigTransferLink::failed, this, &ConfigTransferLink::failed);
}

CorvatPinnedLink::~CorvatPinnedLink() = default;

bool CorvatPinnedLink::send(Request kind, const QByteArray &packet)
{
    DeviceHub *hub = DeviceHub::shared();
    if (!hub)
        return false;
    if (!m_picked && hub->connectedGamepadDevice) {
        m_device = hub->connectedGamepadDevice;
        m_picked = true;
    }
    const std::shared_ptr<GamepadDevice> device = m_device.lock();
    if (!device || device->isRemoved()) {
        debugLog() << "motion request refused: its controller has gone";
        return false;
    }
    // The inner link arms the hub's connected controller: for this request
    // that is the link's own, and the card on show gets its controller back.
    std::shared_ptr<GamepadDevice> shown = std::exchange(hub->connectedGamepadDevice, device);
    const bool sent = m_inner->send(kind, packet);
    if (hub->connectedGamepadDevice == device)
        hub->connectedGamepadDevice = std::move(shown);
    return sent;
}

void CorvatPinnedLink::release() { m_inner->release(); }

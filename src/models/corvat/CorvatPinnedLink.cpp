#include "models/corvat/CorvatPinnedLink.h"

#include "device/DeviceHub.h"
#include "device/GamepadDevice.h"
#include "platform/Logging.h"

CorvatPinnedLink::CorvatPinnedLink(const std::shared_ptr<GamepadDevice> &controller, QObject *parent)
    : GamepadTransferLink(nullptr, parent)
{
    if (controller) {
        address(controller);
        m_picked = true;
    }
}

CorvatPinnedLink::~CorvatPinnedLink() = default;

void CorvatPinnedLink::pick()
{
    if (m_picked)
        return;
    DeviceHub *hub = DeviceHub::shared();
    if (!hub || !hub->connectedGamepadDevice)
        return;
    address(hub->connectedGamepadDevice);
    m_picked = true;
}

bool CorvatPinnedLink::send(Request kind, const QByteArray &packet)
{
    pick();
    if (!m_picked)
        return false;
    if (!device()) {
        debugLog() << "motion request refused: its controller has gone";
        return false;
    }
    return GamepadTransferLink::send(kind, packet);
}

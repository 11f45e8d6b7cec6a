#include "device/KeyboardTarget.h"

#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"

KeyboardTarget::KeyboardTarget(const std::shared_ptr<PavlinKBDevice> &device)
    : m_device(device), m_deviceId(device ? device->deviceId() : -1)
{
}

KeyboardTarget KeyboardTarget::connectedOn(const DeviceHub *hub)
{
    if (!hub || !hub->connectedPavlinKBDevice || hub->connectedPavlinKBDevice->isRemoved())
        return {};
    return KeyboardTarget(hub->connectedPavlinKBDevice);
}

PavlinKBDevice *KeyboardTarget::device() const
{
    const auto d = m_device.lock();
    return d && !d->isRemoved() ? d.get() : nullptr;
}

std::shared_ptr<PavlinKBDevice> KeyboardTarget::lock() const
{
    auto d = m_device.lock();
    return d && !d->isRemoved() ? d : nullptr;
}

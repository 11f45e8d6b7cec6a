#include "macro/PavlinKeyboardFlashTransport.h"

#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"

PavlinKeyboardFlashTransport::PavlinKeyboardFlashTransport(DeviceHub *hub, QObject *parent)
    : KeyboardFlashTransport(parent), m_hub(hub)
{
}

PavlinKeyboardFlashTransport::~PavlinKeyboardFlashTransport() = default;

bool PavlinKeyboardFlashTransport::isConnected() const
{
    return m_hub && m_hub->connectedPavlinKBDevice != nullptr && !m_hub->connectedPavlinKBDevice->isRemoved();
}

bool PavlinKeyboardFlashTransport::sendCommand(quint8 cmd, const QByteArray &data, quint32 offset, quint32 length)
{
    if (!isConnected())
        return false;
    return m_hub->connectedPavlinKBDevice->sendCommand(PavlinCmd(cmd), data, offset, length);
}

ConfigTransferLink *PavlinKeyboardFlashTransport::transferLink()
{
    if (!isConnected())
        return nullptr;
    // Bound to the keyboard connected now; a new keyboard gets a new link.
    if (!m_link || !m_link->hasDevice() || m_link->deviceId() != m_hub->connectedPavlinKBDevice->deviceId())
        m_link = std::make_unique<KeyboardTransferLink>(m_hub.data());
    return m_link.get();
}

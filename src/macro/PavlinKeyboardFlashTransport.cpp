/*
 * Routes macro commands and flash writes to one keyboard, which target() works out anew on each
 * call: the addressed one if set, otherwise the one connected on the hub. A call after address()
 * or after a change of keyboard therefore follows at once, without a stored device pointer.
 */
#include "macro/PavlinKeyboardFlashTransport.h"

#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"

PavlinKeyboardFlashTransport::PavlinKeyboardFlashTransport(DeviceHub *hub, QObject *parent)
    : KeyboardFlashTransport(parent), m_hub(hub)
{
}

PavlinKeyboardFlashTransport::~PavlinKeyboardFlashTransport() = default;

KeyboardTarget PavlinKeyboardFlashTransport::target() const
{
    return m_addressed.isTaken() ? m_addressed : KeyboardTarget::connectedOn(m_hub);
}

bool PavlinKeyboardFlashTransport::isConnected() const { return m_hub && target().device(); }

bool PavlinKeyboardFlashTransport::sendCommand(quint8 cmd, const QByteArray &data, quint32 offset, quint32 length)
{
    PavlinKBDevice *device = m_hub ? target().device() : nullptr;
    return device && device->sendCommand(PavlinCmd(cmd), data, offset, length);
}

ConfigTransferLink *PavlinKeyboardFlashTransport::transferLink()
{
    // Taken once, so that the check and the link concern the same keyboard.
    const KeyboardTarget keyboard = target();
    if (!m_hub || !keyboard.device())
        return nullptr;
    // Bound to its keyboard; another keyboard gets a new link.
    if (!m_link || !m_link->hasDevice() || m_link->deviceId() != keyboard.deviceId())
        m_link = std::make_unique<KeyboardTransferLink>(m_hub.data(), keyboard);
    // The transport keeps ownership; the pointer ends when a later call replaces the link.
    return m_link.get();
}

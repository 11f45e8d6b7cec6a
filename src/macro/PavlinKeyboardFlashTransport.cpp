#include "macro/PavlinKeyboardFlashTransport.h"

#include "device/HIDManager.h"
#include "device/PavlinKBDevice.h"

PavlinKeyboardFlashTransport::PavlinKeyboardFlashTransport(HIDManager *hub, QObject *parent)
    : KeyboardFlashTransport(parent), m_hub(hub)
{
}

bool PavlinKeyboardFlashTransport::isConnected() const
{
    return m_hub && m_hub->connectedPavlinKBDevice != nullptr;
}

bool PavlinKeyboardFlashTransport::sendCommand(quint8 cmd, const QByteArray &data, quint32 offset, quint32 length)
{
    if (!isConnected())
        return false;
    QPointer<PavlinKeyboardFlashTransport> self(this);
    if (cmd == ERASE_4K) {
        m_hub->handlerPavlinERASEComplete = [self] {
            if (self)
                emit self->eraseCompleted();
        };
    } else if (cmd == WRITE_FLASH) {
        m_hub->handlerPavlinWriteFlashComplete = [self] {
            if (self)
                emit self->writeAcknowledged();
        };
    }
    return m_hub->connectedPavlinKBDevice->sendCommand(PavlinCmd(cmd), data, offset, length);
}

#pragma once

#include "macro/KeyboardFlashTransport.h"
#include "macro/KeyboardTransferLink.h"

#include <QPointer>
#include <memory>

class DeviceHub;

// The keyboard macro editor's keyboard over the HID hub: commands go to the
// hub's connected keyboard, and flash writes through a KeyboardTransferLink
// bound to it.
class PavlinKeyboardFlashTransport : public KeyboardFlashTransport
{
    Q_OBJECT
public:
    explicit PavlinKeyboardFlashTransport(DeviceHub *hub, QObject *parent = nullptr);
    ~PavlinKeyboardFlashTransport() override;

    bool isConnected() const override;
    bool sendCommand(quint8 cmd, const QByteArray &data, quint32 offset, quint32 length) override;
    ConfigTransferLink *transferLink() override;

private:
    QPointer<DeviceHub> m_hub;
    std::unique_ptr<KeyboardTransferLink> m_link;
};

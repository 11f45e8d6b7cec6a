#pragma once

#include "macro/KeyboardFlashTransport.h"
#include "device/KeyboardTarget.h"
#include "macro/KeyboardTransferLink.h"

#include <QPointer>
#include <memory>

class DeviceHub;

// The keyboard macro editor's keyboard over the HID hub: commands go to the
// keyboard it is addressed to (unaddressed: the hub's connected keyboard),
// and flash writes through a KeyboardTransferLink bound to it.
class PavlinKeyboardFlashTransport : public KeyboardFlashTransport
{
    Q_OBJECT
public:
    explicit PavlinKeyboardFlashTransport(DeviceHub *hub, QObject *parent = nullptr);
    ~PavlinKeyboardFlashTransport() override;

    // Every later command and link goes to `keyboard` (an empty target: to
    // the keyboard connected at each).
    void address(const KeyboardTarget &keyboard) { m_addressed = keyboard; }

    bool isConnected() const override;
    bool sendCommand(quint8 cmd, const QByteArray &data, quint32 offset, quint32 length) override;
    ConfigTransferLink *transferLink() override;

private:
    KeyboardTarget target() const;

    QPointer<DeviceHub> m_hub;
    KeyboardTarget m_addressed;
    std::unique_ptr<KeyboardTransferLink> m_link;
};

#pragma once

#include "macro/KeyboardFlashTransport.h"
#include "macro/KeyboardTransferLink.h"

#include <QPointer>
#include <memory>

class HIDManager;

// The keyboard macro editor's keyboard over the HID hub: commands go to the
// hub's connected keyboard, and flash writes through a KeyboardTransferLink
// bound to it.
class PavlinKeyboardFlashTransport : public KeyboardFlashTransport
{
    Q_OBJECT
public:
    explicit PavlinKeyboardFlashTransport(HIDManager *hub, QObject *parent = nullptr);
    ~PavlinKeyboardFlashTransport() override;

    bool isConnected() const override;
    bool sendCommand(quint8 cmd, const QByteArray &data, quint32 offset, quint32 length) override;
    ConfigTransferLink *transferLink() override;

private:
    QPointer<HIDManager> m_hub;
    std::unique_ptr<KeyboardTransferLink> m_link;
};

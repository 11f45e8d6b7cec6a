#pragma once

#include "macro/KeyboardFlashTransport.h"

#include <QPointer>

class HIDManager;

// The keyboard macro editor's transport over the HID hub: commands go to
// the hub's connected keyboard, and the hub's erase and flash-write
// confirmations become this transport's signals. The confirmation slots are
// taken over each time an erase or a flash write is sent (the hub's slots
// answer whoever filled them last).
class PavlinKeyboardFlashTransport : public KeyboardFlashTransport
{
    Q_OBJECT
public:
    explicit PavlinKeyboardFlashTransport(HIDManager *hub, QObject *parent = nullptr);

    bool isConnected() const override;
    bool sendCommand(quint8 cmd, const QByteArray &data, quint32 offset, quint32 length) override;

private:
    QPointer<HIDManager> m_hub;
};

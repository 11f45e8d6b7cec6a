#pragma once

#include "emulator/EmulatedDevice.h"

// The Sowden: it answers nothing the program writes (no query or update
// protocol is known), records every write, and sends frames when told:
// E1 00, the payload length, 3C, the payload and two closing bytes.
class EmulatedSowden : public EmulatedDevice
{
    Q_OBJECT
public:
    using EmulatedDevice::EmulatedDevice;

    static QByteArray frame(const QByteArray &payload);
    void sendFrame(const QByteArray &payload) { reply(frame(payload)); }

protected:
    // Every write is one kind of request, and (with no query known) one
    // that may change what the device holds.
    std::optional<quint32> requestKind(const QByteArray &) const override { return 0; }
    bool changesState(quint32) const override { return true; }
};

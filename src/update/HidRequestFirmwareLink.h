#pragma once

#include "update/BlockFirmwareLink.h"

#include "device/GamepadHeader.h"

#include <functional>
#include <memory>

class HidRequestTransport;

// The block firmware engine's packets reach a controller through its
// request transport (device/HidRequestTransport) as packet kind
// `packetKind`. The engine resends on its own, so the transport sends each
// packet once and awaits nothing; a reply reaches the engine with its
// header's command parameters and offset, or as a refusal when
// `isRefusal(header)` says the device did not carry the command out. The
// device's loss reaches the engine as linkLost().
class HidRequestFirmwareLink : public BlockFirmwareLink
{
    Q_OBJECT
public:
    using Refusal = std::function<bool(const GamepadHeader &)>;

    HidRequestFirmwareLink(HidRequestTransport *transport, quint8 packetKind, Refusal isRefusal,
                           QObject *parent = nullptr);
    ~HidRequestFirmwareLink() override;

    bool sendPacket(const QByteArray &packet) override;
    // Ends the last packet's wait without an answer (a packet the device
    // does not answer, sent last).
    void dropPending();
    HidRequestTransport *transport() const { return m_transport; }

private:
    HidRequestTransport *m_transport;
    quint8 m_packetKind;
    Refusal m_isRefusal;
    quint64 m_ticket = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

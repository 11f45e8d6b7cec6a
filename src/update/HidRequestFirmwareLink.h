#pragma once

#include "update/BlockFirmwareLink.h"

#include "device/GamepadHeader.h"

#include <functional>
#include <memory>

class GamepadDevice;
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

    // Takes `controller` (the one the update was asked for): every packet
    // of the run goes to it and is framed for its kind, whichever card is
    // shown later; none goes once it has left, nor before a bind or after
    // a bind to none.
    void bind(const std::shared_ptr<GamepadDevice> &controller);
    // The bound controller (null before bind() or once it left).
    std::shared_ptr<GamepadDevice> device() const;

    bool sendPacket(const QByteArray &packet) override;
    // Ends the last packet's wait without an answer (a packet the device
    // does not answer, sent last).
    void dropPending();
    HidRequestTransport *transport() const { return m_transport; }

private:
    HidRequestTransport *m_transport;
    std::weak_ptr<GamepadDevice> m_device;
    quint8 m_packetKind;
    Refusal m_isRefusal;
    quint64 m_ticket = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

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

    // Takes `controller` (the one the update was asked for; null: the one
    // the transport addresses now): every packet of the run goes to it and
    // is framed for its kind, whichever controller is addressed later; none
    // goes once it has left.
    void bind(const std::shared_ptr<GamepadDevice> &controller = nullptr);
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
    bool m_bound = false;
    quint8 m_packetKind;
    Refusal m_isRefusal;
    quint64 m_ticket = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

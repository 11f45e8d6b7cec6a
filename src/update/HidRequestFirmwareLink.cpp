/*
 * Carries the block engine's packets over the request transport with at most one ticket held at a
 * time. sendPacket() drops the previous ticket, sends to the bound controller and stores the new
 * one; the completion then clears it and emits a reply, a refusal or the link's loss. bind() has
 * to come first, since sendPacket() returns false without a live controller.
 */
#include "update/HidRequestFirmwareLink.h"

#include "device/GamepadDevice.h"
#include "device/HidRequestTransport.h"

HidRequestFirmwareLink::HidRequestFirmwareLink(HidRequestTransport *transport, quint8 packetKind, Refusal isRefusal,
                                               QObject *parent)
    : BlockFirmwareLink(parent), m_transport(transport), m_packetKind(packetKind), m_isRefusal(std::move(isRefusal))
{
}

HidRequestFirmwareLink::~HidRequestFirmwareLink()
{
    *m_alive = false;
    if (m_ticket)
        m_transport->drop(m_ticket);
}

void HidRequestFirmwareLink::bind(const std::shared_ptr<GamepadDevice> &controller)
{
    m_device = controller;
}

std::shared_ptr<GamepadDevice> HidRequestFirmwareLink::device() const
{
    const auto d = m_device.lock();
    return d && !d->isRemoved() ? d : nullptr;
}

void HidRequestFirmwareLink::dropPending()
{
    if (m_ticket)
        m_transport->drop(std::exchange(m_ticket, 0));
}

bool HidRequestFirmwareLink::sendPacket(const QByteArray &packet)
{
    if (m_ticket)
        m_transport->drop(std::exchange(m_ticket, 0));
    // The completion holds only a weak reference: it expires with this link's members, so a later
    // call returns before touching `this`.
    std::weak_ptr<bool> alive = m_alive;
    auto inSend = std::make_shared<bool>(true);
    auto sendFailed = std::make_shared<bool>(false);
    HidRequestTransport *t = m_transport;
    const auto to = device();
    if (!to)
        return false;
    const auto done = [this, alive, t, inSend, sendFailed](const auto &result) {
        if (alive.expired())
            return;
        // A completion that runs inside sendTo() emits nothing; its failure becomes sendPacket()'s
        // return value.
        if (*inSend) {
            *sendFailed = !result;
            return;
        }
        // Cleared before any signal, so a slot that sends again neither drops this finished ticket
        // nor loses its new one.
        m_ticket = 0;
        if (!result) {
            if (result.error() == HidRequestTransport::deviceLostText())
                emit linkLost();
            return;
        }
        const auto header = GamepadHeader::fromBytes(t->replyHeader());
        if (!header)
            return;
        if (m_isRefusal && m_isRefusal(*header))
            emit replyRefused(header->cmdParams, header->offset);
        else
            emit replyReceived(header->cmdParams, header->offset, *result);
    };
    const quint64 ticket = t->sendTo(to, packet, m_packetKind, false, done);
    *inSend = false;
    if (*sendFailed)
        return false;
    m_ticket = ticket;
    return true;
}

#include "update/HidRequestFirmwareLink.h"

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

void HidRequestFirmwareLink::dropPending()
{
    if (m_ticket)
        m_transport->drop(std::exchange(m_ticket, 0));
}

bool HidRequestFirmwareLink::sendPacket(const QByteArray &packet)
{
    if (m_ticket)
        m_transport->drop(std::exchange(m_ticket, 0));
    std::weak_ptr<bool> alive = m_alive;
    auto inSend = std::make_shared<bool>(true);
    auto sendFailed = std::make_shared<bool>(false);
    HidRequestTransport *t = m_transport;
    const quint64 ticket = t->send(packet, m_packetKind, false, [this, alive, t, inSend, sendFailed](const auto &result) {
        if (alive.expired())
            return;
        if (*inSend) {
            *sendFailed = !result;
            return;
        }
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
    });
    *inSend = false;
    if (*sendFailed)
        return false;
    m_ticket = ticket;
    return true;
}

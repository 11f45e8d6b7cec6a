#pragma once

#include "update/HubBootLink.h"

// The block firmware link of a receiver the hub serves as its connected
// controller: each packet goes out as the report 0x05, packet. Replies are
// 00 05, the 16-byte reply header (status in its command field, the
// answered command in its parameters, the offset), then the payload from
// byte 18. A controller information reply shorter than 62 bytes and a
// product-id reply shorter than 21 are no replies.
class ReceiverBootLink : public HubControllerLink
{
    Q_OBJECT
public:
    using HubControllerLink::HubControllerLink;

    bool sendPacket(const QByteArray &packet) override;
    // Writes `bytes` behind the 0x81 and 0x05 prefix bytes, awaiting nothing.
    bool sendCommand(const QByteArray &bytes);

protected:
    void readReply(const QByteArray &report) override;
};

#pragma once

#include "update/BlockFirmwareLink.h"

#include <QByteArray>
#include <QPointer>
#include <memory>

class GamepadDevice;
class HIDManager;

// The block firmware link of a device the HID hub serves as its connected
// controller: packets go out as boot packets (0x81, 0x05, header, payload)
// of that controller object, which does not resend them (the engine does);
// replies come from the hub's boot-reply handler, which the page installs
// and forwards to deliverBootReply(). The hub hands over no offset, so a
// reply is taken as answering the packet sent last (one is in flight at a
// time); for the block CRC query the hub's value (the device's CRC) becomes
// the reply's payload.
class HubBootLink : public BlockFirmwareLink
{
    Q_OBJECT
public:
    // Binds to the hub's connected controller as it is now.
    explicit HubBootLink(HIDManager *hub, QObject *parent = nullptr);

    bool hasDevice() const;
    bool sendPacket(const QByteArray &packet) override;
    void deliverBootReply(int command, quint16 value, const QByteArray &payload);

private:
    std::weak_ptr<GamepadDevice> m_device;
    qint32 m_deviceId = -1;
    quint32 m_lastOffset = 0;
};

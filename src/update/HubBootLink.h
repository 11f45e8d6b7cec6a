#pragma once

#include "update/BlockFirmwareLink.h"

#include <QByteArray>
#include <QPointer>
#include <memory>

class GamepadDevice;
class HIDManager;

// The block firmware link of a device the HID hub serves as its connected
// controller: packets go out as boot packets (0x81, 0x05, header, payload)
// of that controller object, which does not resend them (the engine does).
// Replies are the device's boot replies (second byte 0x05, the 16-byte
// reply header from byte 2, the payload from byte 18), read from the
// backend for that device: each is stamped with the answered command and
// the offset its own header carries, so a late or repeated reply is never
// taken for the packet sent last. A reply whose status (the header's
// command field) is not 0 reports a refused command.
class HubBootLink : public BlockFirmwareLink
{
    Q_OBJECT
public:
    // Binds to the hub's connected controller as it is now.
    explicit HubBootLink(HIDManager *hub, QObject *parent = nullptr);

    bool hasDevice() const;
    bool sendPacket(const QByteArray &packet) override;

private:
    void onInput(qint32 id, const QByteArray &report);

    std::weak_ptr<GamepadDevice> m_device;
    qint32 m_deviceId = -1;
};

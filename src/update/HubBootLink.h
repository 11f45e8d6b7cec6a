#pragma once

#include "update/BlockFirmwareLink.h"
#include "update/BlockFirmwarePlan.h"
#include "update/FirmwareSegments.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <memory>
#include <optional>

class BlockFirmwareEngine;
class GamepadDevice;
class HidDeviceObject;
class DeviceHub;

// A block firmware link bound to one device object of the HID hub as it is
// when the link is made: its removal ends the link, and its input reports
// reach readReply().
class HubDeviceLink : public BlockFirmwareLink
{
    Q_OBJECT
public:
    HubDeviceLink(DeviceHub *hub, const std::shared_ptr<HidDeviceObject> &device, QObject *parent = nullptr);

    bool hasDevice() const;
    qint32 deviceId() const { return m_deviceId; }

protected:
    // The bound device while it is there.
    std::shared_ptr<HidDeviceObject> object() const;
    // An input report of the bound device.
    virtual void readReply(const QByteArray &report) = 0;
    // Emits the reply whose 16-byte header starts at byte 2 and whose
    // payload starts at byte 18: a status (the header's command field)
    // other than 0 reports a refused command.
    void emitReply(const QByteArray &report);

private:
    std::weak_ptr<HidDeviceObject> m_device;
    qint32 m_deviceId = -1;
};

// A block firmware link to the device the HID hub serves as its connected
// controller. The controller object does not resend the packets (the engine
// does).
class HubControllerLink : public HubDeviceLink
{
    Q_OBJECT
public:
    // Bound to the hub's controller as it is now.
    explicit HubControllerLink(DeviceHub *hub, QObject *parent = nullptr);
    // Bound to `controller` (one of the hub's objects).
    HubControllerLink(DeviceHub *hub, const std::shared_ptr<GamepadDevice> &controller, QObject *parent = nullptr);

    // The controller the link was made for while it is there (null once it
    // left): a step of the update outside the engine's packets (a command
    // between segments, the switch into the bootloader) goes to it, never
    // to the controller the hub addresses by then.
    std::shared_ptr<GamepadDevice> device() const;
};

// The block firmware link of the Corvat receiver on the hub: packets go out
// as boot packets (0x81, 0x05, header, payload). Replies are the device's
// boot replies (second byte 0x05), each stamped with the answered command
// and the offset its own header carries, so a late or repeated reply is
// never taken for the packet sent last.
class HubBootLink : public HubControllerLink
{
    Q_OBJECT
public:
    using HubControllerLink::HubControllerLink;

    bool sendPacket(const QByteArray &packet) override;

protected:
    void readReply(const QByteArray &report) override;
};

// The block firmware link of the devices whose update packets go out as the
// controller object frames its custom requests for the connected kind (the
// Lunden family and the receivers: 81 05 or 05 before the header, 81 04 for
// the mode switch, 00 for the dock's area command, 81 06 for a Corvat
// controller behind its wireless adapter). Replies are the device's boot
// replies (second byte 0x05) as for HubBootLink, or, through the adapter,
// the same framed as kind 06.
class HubCustomLink : public HubBootLink
{
    Q_OBJECT
public:
    using HubBootLink::HubBootLink;

    static constexpr quint8 adapterPacketKind = 0x06;
    bool sendPacket(const QByteArray &packet) override;

protected:
    void readReply(const QByteArray &report) override;
};

// Readies `engine` for an update over a fresh HubCustomLink to `device`
// (null: the hub's connected device), kept in `link`, the engine's old link
// dropped first: `image` to write by `plan`. False, with the engine left
// without a link, when that device is not there.
bool attachHubCustomLink(BlockFirmwareEngine &engine, std::unique_ptr<HubCustomLink> &link, DeviceHub *hub,
                         const QList<FirmwareModel> &image, std::optional<BlockFirmwarePlan> plan,
                         const std::shared_ptr<GamepadDevice> &device = nullptr);

// A plan step telling the controller of `link` (as the link is when the
// step runs) that its configuration area was rewritten
// (customDataUpdatedCmd); the step fails when that controller has left.
BlockFirmwareStep configurationUpdatedStep(const std::unique_ptr<HubCustomLink> &link);

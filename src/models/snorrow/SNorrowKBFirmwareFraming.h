#pragma once

#include "device/DeviceType.h"
#include "update/BlockFirmwareEngine.h"
#include "update/BlockFirmwareFraming.h"
#include "update/BlockFirmwareLink.h"

#include <QByteArray>
#include <functional>
#include <memory>

class DeviceHub;
class PavlinKBDevice;

// How the SNorrow keyboard, its receiver, their bootloaders and the Quorl
// accessories frame a block firmware update. Every packet is the 16-byte
// update header and its payload; addresses are flash addresses (the
// segment's destination address plus the position within it):
// - block CRC query 0xC3: length 12, CRC-16 of the payload, offset = the
//   block's address; payload: address, block length, 0 (u32 each);
// - erase 4: length and total length = the block length, offset = the
//   block's address, no payload;
// - write 3: length = the data's, CRC-16 of the data, total length = the
//   segment's byte count, offset = the packet's address;
// - restart 7: every field 0, not answered.
// There is no header save: the update ends with the restart. A reply
// answers the command its command parameters name (or a reply that names
// none) at the address that command was sent to.
class SNorrowKBFirmwareFraming : public BlockFirmwareFraming
{
public:
    QByteArray packet(const BlockCommand &command) const override;
    bool answers(BlockCommandCode sent, quint16 answered) const override
    {
        return answered == quint16(sent) || answered == 0;
    }
    bool savesHeader() const override { return false; }
    std::optional<QString> refusalText(BlockCommandCode refused) const override;

    // The flash address of a command's position within its segment.
    static quint32 addressOf(const BlockCommand &command);
    // Blocks of 4096 bytes, packets of 46; an unanswered packet is sent
    // again every 1.0 s three times, then the update fails; a block that
    // reads back wrong, or is refused, is rewritten twice.
    static BlockFirmwarePolicy policy();

    static QString eraseFailedText() { return QStringLiteral("擦除操作失败"); }
    static QString writeFailedText() { return QStringLiteral("写入操作失败"); }
};

// The block firmware link to the keyboard device object the hub serves
// (hub->connectedPavlinKBDevice), bound to it as it is when the link is
// made. Packets go out behind the kind's prefix (81 05 for the running
// keyboard, its receiver and the accessories; 05 for the bootloaders),
// zero-filled to 64 bytes. Replies are the device's update replies (second
// byte 5): the 16-byte header from byte 2 (an error status, 4, in its
// command field refuses the command its parameters name), the payload from
// byte 18 for the header's length, cut at the report's end. The device's
// removal ends the link.
class SNorrowKBFirmwareLink : public BlockFirmwareLink
{
    Q_OBJECT
public:
    SNorrowKBFirmwareLink(DeviceHub *hub, DeviceType kind, QObject *parent = nullptr);

    bool hasDevice() const;
    // The device the link talks to (-1 without one).
    qint32 deviceId() const { return m_deviceId; }
    bool sendPacket(const QByteArray &packet) override;

    // The bytes in front of an update packet for a device of `kind`.
    static QByteArray prefixFor(DeviceType kind);
    // The bytes in front of each packet from now on (a family whose kind
    // byte depends on the command).
    void setPrefix(std::function<QByteArray(const QByteArray &packet)> prefix) { m_prefixOf = std::move(prefix); }
    static constexpr quint16 errorStatus = 4;

private:
    void readReply(const QByteArray &report);

    std::weak_ptr<PavlinKBDevice> m_device;
    qint32 m_deviceId = -1;
    QByteArray m_prefix;
    std::function<QByteArray(const QByteArray &)> m_prefixOf;
};

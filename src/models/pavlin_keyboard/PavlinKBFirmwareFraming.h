#pragma once

#include "update/BlockFirmwareEngine.h"
#include "update/BlockFirmwareFraming.h"
#include "update/HubBootLink.h"

#include <QByteArray>
#include <memory>

class DeviceHub;
class PavlinKBDevice;

// How the Pavlin keyboard and its 2.4 GHz receiver take a block firmware
// update (the running device takes the boot packets itself; there is no
// separate bootloader). Every packet is the 16-byte update header and its
// payload; positions count from the start of the firmware data:
// - start 0xC1: every field 0; answered by 0xC1 or by 8 (the product id);
// - block CRC query 0xC3: length 12, CRC-16 of the payload, offset 0;
//   payload: block offset, block length, 0 (u32 each);
// - erase 4: offset = the block's, nothing else;
// - write 3: length n (at most 46), CRC-16 of the data, total length = the
//   firmware data's byte count, offset = the packet's position;
// - header save 0xC4: length and total length 28, CRC-16 of the 8-byte
//   payload: the header's data length, then its version (u32 each);
// - finish 7: every field 0, not answered.
// A reply answers the command its parameters name at the offset the
// request carried; the CRC query's replies all carry offset 0.
class PavlinKBFirmwareFraming : public BlockFirmwareFraming
{
public:
    QList<BlockCommandCode> openingCommands() const override { return {BlockCommandCode::BootInfo}; }
    bool answers(BlockCommandCode sent, quint16 answered) const override
    {
        return answered == quint16(sent)
               || (sent == BlockCommandCode::BootInfo && answered == quint16(BlockCommandCode::ProductId));
    }
    bool replyNamesPosition(BlockCommandCode sent) const override { return sent != BlockCommandCode::BlockCrc; }
    std::optional<QString> refusalText(BlockCommandCode refused) const override;
    QByteArray packet(const BlockCommand &command) const override;

    // Blocks of 4096 bytes, packets of 46, both passes (see the engine's
    // verifyPass): an unanswered packet is sent again every 1.0 s three
    // times, then the update fails; a refused write or erase, or a block
    // still different after its verify-pass rewrite, fails the update.
    static BlockFirmwarePolicy policy();

    static QString eraseFailedText() { return QStringLiteral("擦除操作失败"); }
    static QString writeFailedText() { return QStringLiteral("写入操作失败"); }
};

// The block firmware link to one keyboard device object of the hub (the
// one the update was asked for), bound to it as it is when the link is
// made, whichever keyboard the hub addresses afterwards. Packets go out as the device's boot packets: 81, the packet kind (5;
// 6 for the keyboard behind its receiver), the header and the payload,
// zero-filled to 64 bytes. Replies: the header from byte 2 with command 0
// (done) or 1 (refused) and the answered command in its parameters; the
// answer's value and data from byte 18. A CRC or product-id answer too short
// to hold its value is not taken (the resend asks again). The device's
// removal ends the link.
class PavlinKBFirmwareLink : public HubDeviceLink
{
    Q_OBJECT
public:
    PavlinKBFirmwareLink(DeviceHub *hub, const std::shared_ptr<PavlinKBDevice> &keyboard, bool throughReceiver,
                         QObject *parent = nullptr);

    bool sendPacket(const QByteArray &packet) override;

    static constexpr quint16 doneStatus = 0;
    static constexpr quint16 refusedStatus = 1;

protected:
    void readReply(const QByteArray &report) override;

private:
    bool m_throughReceiver = false;
};

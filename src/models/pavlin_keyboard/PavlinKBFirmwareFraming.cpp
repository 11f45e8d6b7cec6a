#include "models/pavlin_keyboard/PavlinKBFirmwareFraming.h"

#include "update/AddressedBlockFraming.h"

#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/DeviceHub.h"
#include "device/PavlinKBDevice.h"

namespace {
// The header save says the header's size in its length fields while it
// carries the two fields the device keeps.
constexpr quint16 kSavedHeaderSize = 28;
} // namespace

QByteArray PavlinKBFirmwareFraming::packet(const BlockCommand &command) const
{
    const quint16 code = quint16(command.code);
    switch (command.code) {
    case BlockCommandCode::BlockCrc: {
        ByteWriter payload(12);
        payload.u32(command.offset);
        payload.u32(command.blockLength);
        payload.u32(0);
        return AddressedBlockFraming::packet(code, payload.result());
    }
    case BlockCommandCode::Erase:
        return AddressedBlockFraming::packet(code, {}, 0, command.offset);
    case BlockCommandCode::Write:
        return AddressedBlockFraming::packet(code, command.data,
                                             command.segment ? quint32(command.segment->bytes.size()) : 0,
                                             command.offset);
    case BlockCommandCode::SaveHeader: {
        const auto &header = command.segment ? command.segment->header : std::nullopt;
        ByteWriter payload(8);
        payload.u32(header ? header->desLen : 0);
        payload.u32(header ? header->version : 0);
        return AddressedBlockFraming::packet(code, payload.result(), kSavedHeaderSize, 0, 0, kSavedHeaderSize);
    }
    default:
        return AddressedBlockFraming::packet(code);
    }
}

std::optional<QString> PavlinKBFirmwareFraming::refusalText(BlockCommandCode refused) const
{
    if (refused == BlockCommandCode::Erase)
        return eraseFailedText();
    if (refused == BlockCommandCode::Write)
        return writeFailedText();
    return std::nullopt;
}

BlockFirmwarePolicy PavlinKBFirmwareFraming::policy()
{
    // The sizes and resends of the other 46-byte bootloaders, both passes,
    // no rewrite beyond the verify pass's own.
    BlockFirmwarePolicy p = AddressedBlockFraming::policy();
    p.verifyPass = true;
    p.blockRewriteLimit = 0;
    // The CRC answers name no block, yet nothing waits between two queries:
    // a repeated answer taken for the next block's can only skip a block the
    // other pass asks for on its own.
    p.settleMs = 0;
    return p;
}

// --- Link ------------------------------------------------------------------

PavlinKBFirmwareLink::PavlinKBFirmwareLink(DeviceHub *hub, const std::shared_ptr<PavlinKBDevice> &keyboard,
                                           bool throughReceiver, QObject *parent)
    : HubDeviceLink(hub, keyboard, parent), m_throughReceiver(throughReceiver)
{
}

bool PavlinKBFirmwareLink::sendPacket(const QByteArray &packet)
{
    const auto d = std::static_pointer_cast<PavlinKBDevice>(object());
    const auto header = GamepadHeader::fromBytes(packet);
    if (!d || !header)
        return false;
    return d->sendBootPacket(*header, packet.mid(GamepadHeader::size), m_throughReceiver);
}

void PavlinKBFirmwareLink::readReply(const QByteArray &report)
{
    // Only boot answers: the keyboard's other replies carry 03 or 04 and a
    // command byte where these carry the status word.
    const auto status = readUInt16LE(report, 2);
    const auto answered = readUInt16LE(report, 4);
    if (!status || !answered || (*status != doneStatus && *status != refusedStatus))
        return;
    // A CRC or product-id answer too short to hold its value is not taken.
    const bool carriesValue = *answered == quint16(BlockCommandCode::BlockCrc)
                              || *answered == quint16(BlockCommandCode::ProductId);
    if (*status == doneStatus && carriesValue && report.size() < 2 + GamepadHeader::size + 2)
        return;
    emitReply(report);
}

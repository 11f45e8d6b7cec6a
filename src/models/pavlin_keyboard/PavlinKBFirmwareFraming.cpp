#include "models/pavlin_keyboard/PavlinKBFirmwareFraming.h"

#include "update/AddressedBlockFraming.h"

#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/HIDManager.h"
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
    BlockFirmwarePolicy p;
    p.blockSize = 4096;
    p.packetSize = 46;
    p.resendIntervalMs = 1000;
    p.resendLimit = 3;
    p.verifyPass = true;
    p.blockRewriteLimit = 0;
    // The CRC answers name no block, yet nothing waits between two queries:
    // a repeated answer taken for the next block's can only skip a block the
    // other pass asks for on its own.
    p.settleMs = 0;
    return p;
}

// --- Link ------------------------------------------------------------------

PavlinKBFirmwareLink::PavlinKBFirmwareLink(HIDManager *hub, bool throughReceiver, QObject *parent)
    : BlockFirmwareLink(parent), m_throughReceiver(throughReceiver)
{
    if (!hub || !hub->connectedPavlinKBDevice || hub->connectedPavlinKBDevice->isRemoved())
        return;
    m_device = hub->connectedPavlinKBDevice;
    m_deviceId = hub->connectedPavlinKBDevice->deviceId();
    if (HidBackend *backend = hub->backend()) {
        connect(backend, &HidBackend::deviceRemoved, this, [this](qint32 id) {
            if (id == m_deviceId)
                emit linkLost();
        });
        connect(backend, &HidBackend::inputReport, this, [this](qint32 id, const QByteArray &report) {
            if (id == m_deviceId)
                readReply(report);
        });
    }
}

bool PavlinKBFirmwareLink::hasDevice() const
{
    const auto d = m_device.lock();
    return d && !d->isRemoved();
}

bool PavlinKBFirmwareLink::sendPacket(const QByteArray &packet)
{
    const auto d = m_device.lock();
    const auto header = GamepadHeader::fromBytes(packet);
    if (!d || d->isRemoved() || !header)
        return false;
    return d->sendBootPacket(*header, packet.mid(GamepadHeader::size), m_throughReceiver);
}

void PavlinKBFirmwareLink::readReply(const QByteArray &report)
{
    constexpr qsizetype headerAt = 2;
    constexpr qsizetype valueAt = headerAt + GamepadHeader::size;
    if (report.size() < valueAt)
        return;
    const auto header = GamepadHeader::fromBytes(QByteArrayView(report).sliced(headerAt, GamepadHeader::size));
    if (!header)
        return;
    const quint16 answered = header->cmdParams;
    if (header->cmd == refusedStatus)
        return emit replyRefused(answered, header->offset);
    if (header->cmd != doneStatus)
        return;
    const bool carriesValue = answered == quint16(BlockCommandCode::BlockCrc)
                              || answered == quint16(BlockCommandCode::ProductId);
    if (carriesValue && report.size() < valueAt + 2)
        return;
    emit replyReceived(answered, header->offset, report.mid(valueAt));
}

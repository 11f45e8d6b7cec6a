#include "models/snorrow/SNorrowKBFirmwareFraming.h"

#include "update/AddressedBlockFraming.h"

#include "device/ByteWriter.h"
#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "platform/HidBackend.h"
#include "device/PavlinKBDevice.h"

quint32 SNorrowKBFirmwareFraming::addressOf(const BlockCommand &command)
{
    const quint32 base = command.segment && command.segment->header ? command.segment->header->desAddress : 0;
    return base + command.offset;
}

QByteArray SNorrowKBFirmwareFraming::packet(const BlockCommand &command) const
{
    const quint16 code = quint16(command.code);
    const quint32 address = addressOf(command);
    switch (command.code) {
    case BlockCommandCode::BlockCrc: {
        ByteWriter payload(12);
        payload.u32(address);
        payload.u32(command.blockLength);
        payload.u32(0);
        return AddressedBlockFraming::packet(code, payload.result(), 0, address);
    }
    case BlockCommandCode::Erase:
        return AddressedBlockFraming::packet(code, {}, command.blockLength, address, 0, quint16(command.blockLength));
    case BlockCommandCode::Write:
        return AddressedBlockFraming::packet(code, command.data,
                                             command.segment ? quint32(command.segment->bytes.size()) : 0, address);
    default:
        return AddressedBlockFraming::packet(code);
    }
}

std::optional<QString> SNorrowKBFirmwareFraming::refusalText(BlockCommandCode refused) const
{
    if (refused == BlockCommandCode::Erase)
        return eraseFailedText();
    if (refused == BlockCommandCode::Write)
        return writeFailedText();
    return std::nullopt;
}

BlockFirmwarePolicy SNorrowKBFirmwareFraming::policy()
{
    // The addressed bootloaders' sizes and resends; every reply names its
    // address, so nothing waits between two queries.
    BlockFirmwarePolicy p = AddressedBlockFraming::policy();
    p.settleMs = 0;
    return p;
}

// --- Link ------------------------------------------------------------------

QByteArray SNorrowKBFirmwareLink::prefixFor(DeviceType kind)
{
    switch (kind) {
    case DeviceType::S_NorrowKeyBoard:
    case DeviceType::S_NorrowKeyBoardReceiver:
    case DeviceType::S_WirelessDualQuorl:
    case DeviceType::S_WirelessSingleQuorl:
    case DeviceType::S_WirelessStickQuorl:
    case DeviceType::S_TamskKB:
        return QByteArray::fromHex("8105");
    default:
        return QByteArray::fromHex("05");
    }
}

SNorrowKBFirmwareLink::SNorrowKBFirmwareLink(DeviceHub *hub, DeviceType kind, QObject *parent)
    : BlockFirmwareLink(parent), m_prefix(prefixFor(kind))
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

bool SNorrowKBFirmwareLink::hasDevice() const
{
    const auto d = m_device.lock();
    return d && !d->isRemoved();
}

bool SNorrowKBFirmwareLink::sendPacket(const QByteArray &packet)
{
    const auto d = m_device.lock();
    if (!d || d->isRemoved())
        return false;
    return d->writePadded((m_prefixOf ? m_prefixOf(packet) : m_prefix) + packet);
}

void SNorrowKBFirmwareLink::readReply(const QByteArray &report)
{
    constexpr qsizetype headerAt = 2;
    constexpr qsizetype payloadAt = headerAt + GamepadHeader::size;
    if (report.size() <= payloadAt || quint8(report.at(1)) != 0x05)
        return;
    const auto header = GamepadHeader::fromBytes(QByteArrayView(report).sliced(headerAt, GamepadHeader::size));
    if (!header)
        return;
    if (header->cmd == errorStatus)
        emit replyRefused(header->cmdParams, header->offset);
    else
        emit replyReceived(header->cmdParams, header->offset, GlobalTool::clampedSubdata(report, payloadAt, header->len));
}

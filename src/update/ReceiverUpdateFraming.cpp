#include "update/ReceiverUpdateFraming.h"

#include "device/GamepadHeader.h"
#include "device/GlobalTool.h"
#include "device/ReceiverManager.h"
#include "platform/Logging.h"

#include <limits>

namespace {

quint32 roundUpErase(quint32 len)
{
    constexpr quint64 unit = ReceiverUpdateFraming::eraseUnit;
    return quint32((quint64(len) + unit - 1) / unit * unit);
}

QByteArray framed(GamepadHeader header, const QByteArray &payload) { return header.toBytes() + payload; }

} // namespace

ReceiverUpdateFraming::ReceiverUpdateFraming(ReceiverManager *receiver, DeviceType kind)
    : m_receiver(receiver), m_kind(kind)
{
}

BlockFirmwarePolicy ReceiverUpdateFraming::policy()
{
    BlockFirmwarePolicy p;
    p.blockSize = std::numeric_limits<quint32>::max();
    p.packetSize = 46;
    p.resendIntervalMs = 2000;
    p.resendLimit = 3;
    p.queryBlockCrc = false;
    p.settleMs = 0;
    // Each image's erase reports where the progress stands.
    p.reportProgressAfterErase = true;
    return p;
}

QList<BlockCommandCode> ReceiverUpdateFraming::openingCommands() const
{
    return {BlockCommandCode::ControllerInfo, BlockCommandCode::ProductId};
}

std::optional<QString> ReceiverUpdateFraming::openingReplyProblem(BlockCommandCode code, const QByteArray &reply) const
{
    if (code == BlockCommandCode::ControllerInfo) {
        const auto info = GAMEAPD_INFO_T::fromBytes(reply);
        if (!info)
            return unknownReceiverText();
        debugLog() << QStringLiteral("GAMEAPD_INFO_T: ") + info->description();
        if (m_receiver) {
            m_receiver->gamepadInfo = *info;
            m_receiver->Device_Serial = info->chip_uid;
        }
        return std::nullopt;
    }
    if (code == BlockCommandCode::ProductId) {
        const auto pid = readUInt16LE(reply);
        if (pid)
            debugLog() << QStringLiteral(" PID: 0x%1").arg(QString::number(*pid, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        if (!pid || !ReceiverManager::isKnownReceiverPid(*pid))
            return unknownReceiverText();
    }
    return std::nullopt;
}

bool ReceiverUpdateFraming::identityAtDeviceAddress() const
{
    switch (m_kind) {
    case DeviceType::ObrinReceiver:
    case DeviceType::OmbrelReceiver:
    case DeviceType::Merrow:
    case DeviceType::S_WendleBleAdapter:
    case DeviceType::S_WendleBleAdapterBoot:
        return true;
    default:
        return false;
    }
}

QByteArray ReceiverUpdateFraming::imageWord(const BlockCommand &command) const
{
    const bool second = command.segmentIndex > 0;
    const bool merrow = m_kind == DeviceType::Merrow;
    const GAMEAPD_INFO_T info = m_receiver ? m_receiver->gamepadInfo : GAMEAPD_INFO_T{};
    GamepadHeader h;
    h.cmd = quint16(BlockCommandCode::WriteWord);
    QByteArray bytes;
    if (command.wordIndex == 0) {
        // The application identity: computed from the chip id behind the
        // first image, the same bytes behind the second.
        if (!second && m_receiver) {
            for (int i = 0; i < 3; ++i)
                m_receiver->App_Serial[i] = ReceiverManager::identityWord(m_receiver->Device_Serial[i]);
            m_receiver->App_Serial_UInt8 = GlobalTool::uint32LittleEndianBytes(
                QList<quint32>(m_receiver->App_Serial.begin(), m_receiver->App_Serial.end()));
        }
        bytes = m_receiver ? m_receiver->App_Serial_UInt8 : QByteArray(12, '\0');
        if (second)
            h.offset = info.application_id_flash_address | secondImageBit;
        else
            h.offset = identityAtDeviceAddress() ? info.application_id_flash_address : 0x0801401Cu;
    } else {
        const quint32 version = command.segment && command.segment->header ? command.segment->header->version : 0;
        bytes = GlobalTool::littleEndianBytes(version);
        if (second)
            h.offset = (m_kind == DeviceType::S_WendleBleAdapter || m_kind == DeviceType::S_WendleBleAdapterBoot)
                           ? 0x88004034u
                           : (info.application_version_flash_address | secondImageBit);
        else
            h.offset = identityAtDeviceAddress() ? info.application_version_flash_address : 0x08014034u;
    }
    h.len = quint16(bytes.size());
    h.totalLen = quint32(bytes.size());
    h.crc16 = (!second && merrow) ? 0 : GlobalTool::crc16Modbus(bytes);
    return framed(h, bytes);
}

QByteArray ReceiverUpdateFraming::packet(const BlockCommand &command) const
{
    const bool second = command.segmentIndex > 0;
    const FIRMWARE_HEADER_T *image =
        command.segment && command.segment->header ? &*command.segment->header : nullptr;
    GamepadHeader h;
    h.cmd = quint16(command.code);
    switch (command.code) {
    case BlockCommandCode::ControllerInfo:
        h.len = GAMEAPD_INFO_T::size;
        h.totalLen = GAMEAPD_INFO_T::size;
        return h.toBytes();
    case BlockCommandCode::ProductId:
        return QByteArray::fromHex("0800000400000004");
    case BlockCommandCode::Erase:
        h.totalLen = image ? roundUpErase(image->desLen) : 0;
        if (second) {
            h.offset = image ? ((image->desAddress & 0x7FFFFFFFu) | secondImageBit) : secondImageBit;
            h.crc16 = h.headerCrc();
        } else {
            h.offset = image ? image->desAddress : 0;
        }
        return h.toBytes();
    case BlockCommandCode::Write: {
        const quint32 address = second ? ((image ? image->desAddress : 0) | secondImageBit) : (image ? image->desAddress : 0);
        h.len = quint16(command.data.size());
        h.crc16 = (!second && m_kind == DeviceType::Merrow) ? 0 : GlobalTool::crc16Modbus(command.data);
        h.totalLen = command.segment ? quint32(command.segment->bytes.size()) : 0;
        h.offset = address + command.offset;
        return framed(h, command.data);
    }
    case BlockCommandCode::WriteWord:
        return imageWord(command);
    default:
        return h.toBytes();
    }
}

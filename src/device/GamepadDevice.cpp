#include "device/GamepadDevice.h"

#include "device/PavlinKBDevice.h"
#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "platform/AppConfig.h"
#include "platform/HidBackend.h"
#include "platform/Logging.h"

#include <QStringDecoder>

namespace {

constexpr int kWatchdogMs = 1000;
constexpr int kResendDelayMs = 1000;
constexpr qint64 kMaxRetries = 2; // a fourth expiry without answer gives up
constexpr qint64 kThrottleMs = 3;

bool usesReportIdForCustomPackets(DeviceType kind)
{
    switch (kind) {
    case DeviceType::Lunden:
    case DeviceType::LundenReceiver:
    case DeviceType::LundenReceiverBoot:
    case DeviceType::Corvat:
    case DeviceType::CorvatReceiver:
    case DeviceType::CorvatWireless:
    case DeviceType::CorvatWire:
    case DeviceType::CorvatWirelessReceiver:
    case DeviceType::S_Gassin:
    case DeviceType::S_GassinReceiver:
    case DeviceType::S_Plinket:
    case DeviceType::S_Brindle:
    case DeviceType::S_BrindleReceiver:
        return true;
    default:
        return false;
    }
}

} // namespace

GamepadDevice::GamepadDevice(HidBackend *backend, const HidDeviceInfo &info, DeviceHub *hub, Scheduler *scheduler,
                             QObject *parent)
    : HidDeviceObject(backend, info, hub, scheduler, parent)
    , m_autoRetryTimer(scheduler)
    , m_resendTimer(scheduler)
{
    m_autoRetryTimer.setSingleShot(true);
    m_autoRetryTimer.setCallback([this] { autoRetryTick(false); });
    m_resendTimer.setSingleShot(true);
}

GamepadDevice::~GamepadDevice() = default;

// --- Framing ---------------------------------------------------------------

QByteArray GamepadDevice::framed(const QByteArray &bytes, bool needReportID, bool needPacket) const
{
    QByteArray out;
    if (needReportID)
        out.append(char(REPORTID_OUT));
    if (needPacket)
        out.append(char(BOOT_CMD_PACKET));
    out.append(bytes);
    return out;
}

QByteArray GamepadDevice::buildCustomPacket(const GamepadHeader &header, const QByteArray &data) const
{
    // Framed for this device's kind, also while another device's card shows.
    const DeviceType kind = hub() ? hub()->kindOf(deviceId()) : KDeviceManager::shared().connectedDevice;
    QByteArray out;
    bool reportId = usesReportIdForCustomPackets(kind);
    quint8 packetKind = 0x05;
    bool packetByte = true;
    if (header.cmd == 0x0B || header.cmd == 0x0C || header.cmd == 0x100) {
        packetKind = 0x04;
    } else if (header.cmd == 0x50) {
        packetKind = 0x00;
    } else if (kind == DeviceType::LundenReceiver || kind == DeviceType::LundenReceiverBoot
               || kind == DeviceType::S_GassinReceiver) {
        // The receivers take the packet byte in place of the report id.
        reportId = false;
        packetKind = 0x05;
    } else if (kind == DeviceType::Corvat && hub() && hub()->adapterLinkUp(deviceId())) {
        // The Corvat behind this adapter, its link up: through the adapter.
        packetKind = 0x06;
    }
    if (reportId)
        out.append(char(REPORTID_OUT));
    if (packetByte)
        out.append(char(packetKind));
    out.append(header.toBytes());
    out.append(data);
    return out;
}

QByteArray GamepadDevice::buildCommand(GamepadCustomCommand cmd, const QByteArray &data, quint16 param,
                                       quint32 /*offset*/, HIDGamepadWriteControlType writeType) const
{
    QByteArray out;
    out.append(char(0x81));
    out.append(char(0x04));
    const quint8 firstData = data.isEmpty() ? 0 : quint8(data.at(0));
    using C = GamepadCustomCommand;
    switch (cmd) {
    case C::customWriteDataCmd:
    case C::customSetRumbleAmpCmd:
    case C::customSetRGBThemeColorCmd:
    case C::customGetRGBThemeColorCmd:
    case C::customReadRecordMacroData:
    case C::customWriteRecordMacroData:
        out.append(data);
        break;
    case C::customReadDataCmd:
        if (writeType == HIDGamepadWriteControlType::Type_readConfig)
            out.append(data);
        break;
    case C::customReadKeysAndJoyCmd:
        out.append(GamepadHeader::commandBytes(0x0003, 1));
        break;
    case C::customSaveDataCmd:
        out.append(GamepadHeader::commandBytes(0x0006));
        break;
    case C::customHidReportDataSwitchCmd:
        out.append(
            GamepadHeader::commandBytes(0x0007, param != 0 ? param : firstData, 0, 0, AppConfig::reportSwitchKey()));
        break;
    case C::customReadSlotDataCmd:
        out.append(GamepadHeader::commandBytes(0x000D));
        break;
    case C::customDataUpdatedCmd:
        out.append(GamepadHeader::commandBytes(0x0013, 1));
        break;
    case C::customSetConfigPlatformCmd:
        // Only with the caller's own header: it names the platform of the
        // controller the request was asked for. Without one there is
        // nothing to send (the platform shown is another controller's as
        // soon as another card shows).
        if (data.size() != GamepadHeader::size)
            return {};
        out.append(data);
        break;
    case C::customGetVersionCmd:
        out.append(GamepadHeader::commandBytes(0x0100, 0, 12, 12));
        break;
    case C::customEraseRecordMacroData:
        // Only with the caller's own erase header, which names the platform
        // and slot the erase was asked for.
        if (data.size() != GamepadHeader::size)
            return {};
        out.append(data);
        break;
    case C::customGETWORKMODE: {
        // The variant is this device's own, by its vendor and product id:
        // a controller beside it shown meanwhile (the hub's connected one)
        // speaks another variant, which this device does not take.
        const HidDeviceInfo &rec = deviceInfo();
        if (rec.vendorId == AppConfig::nintendoVendorId && rec.productId == 0x2019) {
            out = QByteArray::fromHex("0166AA0050");
        } else if (rec.vendorId == AppConfig::nintendoVendorId && rec.productId == 0x2009) {
            out = QByteArray::fromHex("0166AA00510102");
        } else if (rec.vendorId == AppConfig::makerVendorId() && rec.productId == 0x310B) {
            out.append(QByteArray::fromHex("050102"));
        } else {
            out.append(QByteArray::fromHex("0501"));
        }
        break;
    }
    case C::CUSTOM_STOP_USB_ERROR_TIMER:
        out.append(GamepadHeader::commandBytes(0x0106, firstData));
        break;
    case C::CUSTOM_USB_IDENTIFY_SUC:
        out[1] = 0x00;
        out.append(QByteArray::fromHex("5101"));
        break;
    case C::customVostConfig:
        out.append(GamepadHeader::commandBytes(0x0120));
        break;
    case C::customVostReadGamepadConfig:
        out.append(GamepadHeader::commandBytes(0x0121, 0, 6, 6));
        break;
    default:
        break;
    }
    return out;
}

// --- Arming ----------------------------------------------------------------

void GamepadDevice::arm()
{
    cancelPendingRequest();
    m_waiting = true;
    ++m_cycleCount;
    m_retryCount = 0;
    // Its first sending.
    m_sendings[std::size_t(m_cycleCount) % m_sendings.size()] = {m_cycleCount, 1};
}

int GamepadDevice::sendingsOf(qint64 cycle) const
{
    const auto &[armed, sendings] = m_sendings[std::size_t(cycle) % m_sendings.size()];
    return armed == cycle ? sendings : 0;
}

void GamepadDevice::armedWriteFinished(bool ok)
{
    if (!m_waiting)
        return;
    if (ok)
        startAutoRetryTimer();
    else
        fail(isRemoved() ? Failure::DeviceRemoved : Failure::WriteFailed);
}

void GamepadDevice::send(const QByteArray &bytes, bool needReportID, bool needPacket)
{
    arm();
    m_currentData = bytes;
    m_isNeedReportID = needReportID;
    m_isNeedPACKET = needPacket;
    m_armedReport = framed(bytes, needReportID, needPacket);
    armedWriteFinished(writeReport(m_armedReport, reportLength, "数据 = "));
}

void GamepadDevice::sendCustomRequest(const GamepadHeader &header, const QByteArray &data)
{
    arm();
    m_hasHeader = true;
    m_currentHeader = header;
    m_currentData = data;
    m_armedReport = buildCustomPacket(header, data);
    debugLog() << hexDump(m_armedReport.leftJustified(reportLength, '\0', true));
    debugLog() << QStringLiteral("---------第%1次--------").arg(m_cycleCount);
    armedWriteFinished(writeReport(m_armedReport, reportLength, nullptr));
}

void GamepadDevice::sendBootRequest(const GamepadHeader &header, const QByteArray &data)
{
    arm();
    m_hasHeader = true;
    m_currentHeader = header;
    m_currentData = data;
    m_armedReport = QByteArray(1, char(REPORTID_OUT)) + char(BOOT_CMD_PACKET) + header.toBytes() + data;
    debugLog() << hexDump(m_armedReport.leftJustified(reportLength, '\0', true));
    debugLog() << QStringLiteral("---------第%1次--------").arg(m_cycleCount);
    armedWriteFinished(writeReport(m_armedReport, reportLength, nullptr));
}

void GamepadDevice::armAndWriteCommand(GamepadCustomCommand cmd, const QByteArray &data, quint16 param,
                                       quint32 offset, HIDGamepadWriteControlType writeType)
{
    arm();
    m_pcmdType = cmd;
    m_pdata = data;
    m_poffset = offset;
    m_pwriteType = writeType;
    KData::shared().currentGamepadCmdType = cmd;
    m_armedReport = buildCommand(cmd, data, param, offset, writeType);
    // A command missing what names its target is not sent: it fails now.
    armedWriteFinished(!m_armedReport.isEmpty() && writeReport(m_armedReport, reportLength, ""));
}

// --- Writers -----------------------------------------------------------------

bool GamepadDevice::writeFramedData(const QByteArray &bytes, bool needReportID, bool needPacket)
{
    const bool ok = writeReport(framed(bytes, needReportID, needPacket), reportLength, "数据 = ");
    if (ok && m_waiting)
        startAutoRetryTimer();
    return ok;
}

bool GamepadDevice::writeCustomPacket(const GamepadHeader &header, const QByteArray &data)
{
    const QByteArray report = buildCustomPacket(header, data);
    debugLog() << hexDump(report.leftJustified(reportLength, '\0', true));
    debugLog() << QStringLiteral("---------第%1次--------").arg(m_cycleCount);
    const bool ok = writeReport(report, reportLength, nullptr);
    if (ok && m_waiting)
        startAutoRetryTimer();
    return ok;
}

bool GamepadDevice::writeBootPacket(const GamepadHeader &header, const QByteArray &data)
{
    const QByteArray report = QByteArray(1, char(REPORTID_OUT)) + char(BOOT_CMD_PACKET) + header.toBytes() + data;
    debugLog() << hexDump(report.leftJustified(reportLength, '\0', true));
    debugLog() << QStringLiteral("---------第%1次--------").arg(m_cycleCount);
    const bool ok = writeReport(report, reportLength, nullptr);
    if (ok && m_waiting)
        startAutoRetryTimer();
    return ok;
}

bool GamepadDevice::writeCommand(GamepadCustomCommand cmd, const QByteArray &data, quint16 param, quint32 offset,
                                 HIDGamepadWriteControlType writeType)
{
    KData::shared().currentGamepadCmdType = cmd;
    const QByteArray report = buildCommand(cmd, data, param, offset, writeType);
    const bool ok = !report.isEmpty() && writeReport(report, reportLength, "");
    if (ok && m_waiting)
        startAutoRetryTimer();
    return ok;
}

bool GamepadDevice::sendRaw(const QByteArray &bytes)
{
    return writeReport(bytes, reportLength, "send ");
}

bool GamepadDevice::writeRawReport(const QByteArray &bytes)
{
    return writeReport(bytes, reportLength, "");
}

void GamepadDevice::sendReportUnchecked(const QByteArray &bytes)
{
    writeReport(bytes, reportLength, "数据 = ", false);
}

bool GamepadDevice::sendShortReport(const QByteArray &bytes, bool needReportID, bool needPacket)
{
    return writeReport(framed(bytes, needReportID, needPacket), shortReportLength, "数据 = ");
}

bool GamepadDevice::sendThrottledModeReport(GamepadCustomCommand cmd)
{
    KData::shared().currentGamepadCmdType = cmd;
    QByteArray report = QByteArray::fromHex("8104");
    if (cmd == GamepadCustomCommand::customReadKeysAndJoyCmd)
        report.append(GamepadHeader::commandBytes(0x0003, 1));
    const qint64 now = scheduler()->now();
    if (now - m_lastWriteTime < kThrottleMs) {
        debugLog() << QStringLiteral("写入操作限制，必须等待 30 毫秒后才能再次执行");
        return false;
    }
    if (!writeReport(report, reportLength, nullptr, false))
        return false;
    m_lastWriteTime = scheduler()->now();
    return true;
}

namespace {

// The text of a feature answer, or nothing when it is not UTF-8.
std::optional<QString> featureAnswerText(const QByteArray &reply)
{
    debugLog() << QStringLiteral("拿到的数据 : ") + QString::fromLatin1(reply.toHex(' '));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(reply);
    if (decoder.hasError()) {
        debugLog() << QStringLiteral("数据无法使用 UTF-8 解码");
        return std::nullopt;
    }
    debugLog() << QStringLiteral("UTF-8 解码结果: ") + text;
    return text;
}

} // namespace

void GamepadDevice::exchangeFeatureReport(const QByteArray &bytes,
                                          std::function<void(std::optional<QString>)> completion)
{
    const QByteArray report = bytes.leftJustified(reportLength, '\0', true);
    debugLog() << QStringLiteral("数据 = ") + hexDump(report);
    exchangeFeature(report, quint8(report.at(0)), reportLength, featureAnswerTimeoutMs,
                    [completion = std::move(completion)](std::optional<QByteArray> reply) {
        if (completion)
            completion(reply ? featureAnswerText(*reply) : std::nullopt);
    });
}

// --- Watchdog ----------------------------------------------------------------

void GamepadDevice::cancelPendingRequest()
{
    m_resendTimer.stop();
    m_autoRetryTimer.stop();
    m_waiting = false;
    m_hasHeader = false;
    m_currentHeader = GamepadHeader{};
    m_currentData.clear();
    m_retryCount = 0;
    m_pcmdType = GamepadCustomCommand::customNoneCmd;
    m_pdata.clear();
    m_poffset = 0;
    m_pwriteType = HIDGamepadWriteControlType::Type_None;
    m_armedReport.clear();
    m_firstWriteOfRequest = writesMade() + 1;
}

void GamepadDevice::onWriteFailed(quint64 write)
{
    if (m_waiting && write >= m_firstWriteOfRequest)
        fail(Failure::WriteFailed);
}

void GamepadDevice::reportHandedOver(const QByteArray &report)
{
    // 81 04 <header> (81 06 through an adapter): the header's command is
    // its first two bytes.
    if (report.size() < 4 || quint8(report.at(0)) != REPORTID_OUT
        || (quint8(report.at(1)) != 0x04 && quint8(report.at(1)) != 0x06))
        return;
    const quint16 cmd = quint16(quint8(report.at(2)) | quint8(report.at(3)) << 8);
    if (cmd == rawValue(GamepadCustomCommand::customWriteDataCmd))
        m_unsavedPieces = true;
    else if (cmd == rawValue(GamepadCustomCommand::customSaveDataCmd))
        m_unsavedPieces = false;
}

void GamepadDevice::startAutoRetryTimer()
{
    if (isRemoved())
        return;
    m_autoRetryTimer.start(kWatchdogMs);
}

void GamepadDevice::autoRetryTick(bool stop)
{
    m_autoRetryTimer.stop();
    if (stop) {
        cancelPendingRequest();
        // The answer ends this device's keyboard-protocol wait too, never
        // another device's.
        PavlinKeyboardResponseWait::cancelFor(deviceId());
        return;
    }
    if (!m_waiting)
        return;
    if (m_retryCount > kMaxRetries) {
        debugLog() << QStringLiteral("达到最大重试次数，拜拜");
        fail(Failure::TimedOut);
        return;
    }
    debugLog() << QStringLiteral("尝试重新发送，重试次数：%1").arg(m_retryCount + 1);
    ++m_retryCount;
    m_resendTimer.setCallback([this] {
        if (!m_waiting)
            return;
        auto &[armed, sendings] = m_sendings[std::size_t(m_cycleCount) % m_sendings.size()];
        if (armed == m_cycleCount)
            ++sendings;
        armedWriteFinished(writeReport(m_armedReport, reportLength, "数据 = "));
    });
    m_resendTimer.start(kResendDelayMs);
}

void GamepadDevice::fail(Failure failure)
{
    const bool wasWaiting = m_waiting;
    cancelPendingRequest();
    if (wasWaiting)
        emit requestFailed(failure);
}

void GamepadDevice::onRemoved()
{
    fail(Failure::DeviceRemoved);
}

#include "device/ReceiverManager.h"

#include "device/ByteReader.h"
#include "device/GamepadDevice.h"
#include "device/GlobalTool.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "platform/AppConfig.h"
#include "platform/Logging.h"

namespace {

constexpr quint32 kChunk = 46;
constexpr quint32 kEraseUnit = 0x8000;
constexpr quint32 kSecondImageBit = 0x80000000u;

quint32 roundUpErase(quint32 len)
{
    return quint32((quint64(len) + kEraseUnit - 1) / kEraseUnit * kEraseUnit);
}

QByteArray le32(quint32 v) { return GlobalTool::littleEndianBytes(v); }

DeviceType kind() { return KDeviceManager::shared().connectedDevice; }

} // namespace

// --- GAMEAPD_INFO_T ---------------------------------------------------------

std::optional<GAMEAPD_INFO_T> GAMEAPD_INFO_T::fromBytes(QByteArrayView bytes)
{
    if (bytes.size() < size)
        return std::nullopt;
    ByteReader r(bytes);
    GAMEAPD_INFO_T t;
    t.pid = r.u16();
    t.sub_pid = r.u8();
    t.reserved = r.u8();
    t.version = r.u32();
    for (auto &w : t.chip_uid)
        w = r.u32();
    for (auto &w : t.boot_id)
        w = r.u32();
    t.boot_id_flash_address = r.u32();
    t.application_id_flash_address = r.u32();
    t.application_version_flash_address = r.u32();
    if (!r.ok())
        return std::nullopt;
    return t;
}

QString GAMEAPD_INFO_T::description() const
{
    return QStringLiteral("pid=0x%1 sub_pid=%2 version=%3 chip_uid=%4,%5,%6 boot_id_flash_address=0x%7 "
                          "application_id_flash_address=0x%8 application_version_flash_address=0x%9")
        .arg(QString::number(pid, 16))
        .arg(sub_pid)
        .arg(version)
        .arg(chip_uid[0])
        .arg(chip_uid[1])
        .arg(chip_uid[2])
        .arg(QString::number(boot_id_flash_address, 16))
        .arg(QString::number(application_id_flash_address, 16))
        .arg(QString::number(application_version_flash_address, 16));
}

// --- ReceiverManager ---------------------------------------------------------------

ReceiverManager::ReceiverManager(HIDManager *hub) : m_hub(hub) {}

ReceiverManager::~ReceiverManager() = default;

bool ReceiverManager::isKnownReceiverPid(quint16 pid)
{
    static const quint16 ids[] = {0x5006, 0x6000, 0x3109, 0x3012, 0x3013, 0x6008, 0x6007, 0x3011, 0x3015,
                                  0x3016, 0x3017, 0x9025, 0x9029, 0x9026, 0x9020, 0x9018, 0x3103, 0x902A,
                                  0x902B, 0x9028, 0x301A, 0x3018, 0x301E, 0x200B, 0x301B};
    return std::find(std::begin(ids), std::end(ids), pid) != std::end(ids);
}

quint32 ReceiverManager::identityWord(quint32 serialWord)
{
    // The key table is a deployment value shared with the receiver firmware;
    // the serial word's low-order bits pick its key.
    const QList<quint32> keys = AppConfig::receiverIdentityKeys();
    if (keys.isEmpty())
        return serialWord;
    return serialWord ^ keys.at(qsizetype(serialWord % quint32(keys.size())));
}

bool ReceiverManager::sendPacket(const QByteArray &bytes)
{
    GamepadDevice *device = m_hub ? m_hub->connectedGamepadDevice.get() : nullptr;
    if (!device || device->isRemoved()) {
        failUpdate(QStringLiteral("no receiver is connected"));
        return false;
    }
    device->send(bytes, false, true);
    return true;
}

void ReceiverManager::after(int ms, std::function<void()> step)
{
    Scheduler *s = m_hub ? m_hub->scheduler() : Scheduler::instance();
    s->schedule(ms, std::move(step), this);
}

void ReceiverManager::failUpdate(const QString &reason)
{
    if (!m_updating)
        return;
    m_updating = false;
    debugLog() << QStringLiteral("receiver update failed: ") + reason;
    emit updateFailed(reason);
}

void ReceiverManager::getVersion(std::function<void(QString, QString)> completion, std::function<void()> timedOut)
{
    receiverVersionCallback = std::move(completion);
    canRequest = true;
    Scheduler *scheduler = m_hub ? m_hub->scheduler() : Scheduler::instance();
    scheduler->cancel(m_versionTimeout);
    m_versionTimeout = scheduler->schedule(versionTimeoutMs, [this, timedOut] {
        m_versionTimeout = 0;
        debugLog() << "receiver version query: no answer";
        if (timedOut)
            timedOut();
    }, this);
    GamepadDevice *device = m_hub ? m_hub->connectedGamepadDevice.get() : nullptr;
    if (device && !device->isRemoved())
        device->send(QByteArray::fromHex("00210100"), true, true);
}

void ReceiverManager::startUpdate(std::function<void(quint32)> progress)
{
    hasSendDataCallback = std::move(progress);
    canRequest = true;
    firmware_Write_length = 0;
    offset = 0;
    actualLen = kChunk;
    m_updating = true;
    GamepadDevice *device = m_hub ? m_hub->connectedGamepadDevice.get() : nullptr;
    if (!device || device->isRemoved()) {
        failUpdate(QStringLiteral("no receiver is connected"));
        return;
    }
    // A request the receiver never answers ends the update.
    disconnect(m_deviceWatch);
    m_deviceWatch = connect(device, &GamepadDevice::requestFailed, this, [this](GamepadDevice::Failure f) {
        failUpdate(f == GamepadDevice::Failure::TimedOut ? QStringLiteral("the receiver did not answer")
                                                         : QStringLiteral("the receiver is no longer reachable"));
    });
    device->send(QByteArray::fromHex("00500100"), true, true);
    after(2500, [this] {
        if (m_updating)
            readGamepadInfo();
    });
}

void ReceiverManager::readGamepadInfo()
{
    // One answer continues the update, and only while it runs: a late or
    // repeated 0xC0 reply must not restart the chain.
    readGamepadInfoCallback = [this](bool) {
        readGamepadInfoCallback = nullptr;
        if (m_updating)
            queryPid();
    };
    GamepadHeader h{};
    h.cmd = 0x00C0;
    h.len = GAMEAPD_INFO_T::size;
    h.totalLen = GAMEAPD_INFO_T::size;
    sendPacket(h.toBytes());
}

void ReceiverManager::queryPid()
{
    // One answer, and only while the update runs: a product-id reply that
    // comes after a failure (or twice, after a resend) must not erase the
    // receiver again.
    getPidCallback = [this](bool known) {
        getPidCallback = nullptr;
        if (!m_updating)
            return;
        if (known)
            eraseFirstSegment();
        else
            failUpdate(QStringLiteral("the receiver's product id is not one this update is for"));
    };
    sendPacket(QByteArray::fromHex("0800000400000004"));
}

void ReceiverManager::eraseFirstSegment()
{
    m_updating = true;
    currentIndex = 0;
    currentFwModel = fwArrs.value(0);
    GamepadHeader h{};
    h.cmd = 0x0004;
    if (currentFwModel.hasHeader) {
        h.totalLen = roundUpErase(currentFwModel.desLen);
        h.offset = currentFwModel.desAddress;
    }
    sendPacket(h.toBytes());
}

void ReceiverManager::eraseSecondSegment()
{
    m_updating = true;
    currentIndex = 1;
    currentFwModel = fwArrs.value(1);
    GamepadHeader h{};
    h.cmd = 0x0004;
    h.offset = kSecondImageBit;
    if (currentFwModel.hasHeader) {
        h.totalLen = roundUpErase(currentFwModel.desLen);
        h.offset = (currentFwModel.desAddress & 0x7FFFFFFFu) | kSecondImageBit;
    }
    h.crc16 = h.headerCrc();
    sendPacket(h.toBytes());
}

void ReceiverManager::writeFirstSegmentChunk(bool advance) { writeChunk(false, advance); }
void ReceiverManager::writeSecondSegmentChunk(bool advance) { writeChunk(true, advance); }

void ReceiverManager::writeChunk(bool second, bool advance)
{
    if (advance)
        firmware_Write_length += actualLen;
    has_Write_length = second ? quint32(fwArrs.value(0).bytes.size()) + firmware_Write_length : firmware_Write_length;
    callSlot(hasSendDataCallback, has_Write_length);
    actualLen = kChunk;

    const QByteArray &image = currentFwModel.bytes;
    const qint64 done = offset + firmware_Write_length;
    if (qint64(image.size()) <= qint64(firmware_Write_length) || done >= image.size()) {
        debugLog() << (second ? QStringLiteral("二段所有数据写完了") : QStringLiteral("所有数据写完了"));
        firmware_Write_length = 0;
        offset = 0;
        if (second)
            writeSecondEncodeId();
        else
            after(100, [this] { if (m_updating) applicationEncodeId(); });
        return;
    }
    actualLen = quint32(qMin<qint64>(image.size() - done, kChunk));
    const QByteArray chunk = GlobalTool::clampedSubdata(image, done, actualLen);
    quint32 address = second ? kSecondImageBit : 0;
    if (currentFwModel.hasHeader)
        address = second ? (currentFwModel.desAddress | kSecondImageBit) : currentFwModel.desAddress;
    GamepadHeader h{};
    h.cmd = 0x0003;
    h.len = quint16(actualLen);
    h.crc16 = (!second && kind() == DeviceType::Merrow) ? 0 : GlobalTool::crc16Modbus(chunk);
    h.totalLen = quint32(image.size());
    h.offset = quint32(address + done);
    sendPacket(h.toBytes() + chunk);
}

bool ReceiverManager::identityAtDeviceAddress() const
{
    switch (kind()) {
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

void ReceiverManager::applicationEncodeId()
{
    for (int i = 0; i < 3; ++i)
        App_Serial[i] = identityWord(Device_Serial[i]);
    App_Serial_UInt8 = GlobalTool::uint32LittleEndianBytes(QList<quint32>(App_Serial.begin(), App_Serial.end()));
    const bool merrow = kind() == DeviceType::Merrow;
    GamepadHeader h{};
    h.cmd = 0x0002;
    h.len = 12;
    h.crc16 = merrow ? 0 : GlobalTool::crc16Modbus(App_Serial_UInt8);
    h.totalLen = 12;
    h.offset = identityAtDeviceAddress() ? gamepadInfo.application_id_flash_address : 0x0801401Cu;
    if (!sendPacket(h.toBytes() + App_Serial_UInt8))
        return;
    after(100, [this] { if (m_updating) writeVersionWord(); });
}

void ReceiverManager::writeVersionWord()
{
    currentFwModel = fwArrs.value(currentIndex);
    const bool merrow = kind() == DeviceType::Merrow;
    if (currentFwModel.hasHeader) {
        const QByteArray word = le32(currentFwModel.version);
        GamepadHeader h{};
        h.cmd = 0x0002;
        h.len = 4;
        h.crc16 = merrow ? 0 : GlobalTool::crc16Modbus(word);
        h.totalLen = 4;
        h.offset = identityAtDeviceAddress() ? gamepadInfo.application_version_flash_address : 0x08014034u;
        if (!sendPacket(h.toBytes() + word))
            return;
    }
    after(200, [this, merrow] {
        if (!m_updating)
            return;
        if (merrow)
            finishUpdate();
        else
            eraseSecondSegment();
    });
}

void ReceiverManager::writeSecondEncodeId()
{
    GamepadHeader h{};
    h.cmd = 0x0002;
    h.len = 12;
    h.crc16 = GlobalTool::crc16Modbus(App_Serial_UInt8);
    h.totalLen = 12;
    h.offset = gamepadInfo.application_id_flash_address | kSecondImageBit;
    if (!sendPacket(h.toBytes() + App_Serial_UInt8))
        return;
    after(100, [this] { if (m_updating) writeSecondVersionWord(); });
}

void ReceiverManager::writeSecondVersionWord()
{
    if (currentFwModel.hasHeader) {
        const QByteArray word = le32(currentFwModel.version);
        GamepadHeader h{};
        h.cmd = 0x0002;
        h.len = 4;
        h.crc16 = GlobalTool::crc16Modbus(word);
        h.totalLen = 4;
        const DeviceType k = kind();
        h.offset = (k == DeviceType::S_WendleBleAdapter || k == DeviceType::S_WendleBleAdapterBoot)
                       ? 0x88004034u
                       : (gamepadInfo.application_version_flash_address | kSecondImageBit);
        if (!sendPacket(h.toBytes() + word))
            return;
    }
    finishUpdate();
}

void ReceiverManager::finishUpdate()
{
    canRequest = false;
    m_updating = false;
    emit toastRequested(QStringLiteral("固件更新成功"));
    emit updateFinished();
    after(2500, [this] { sendRebootRequest(); });
}

void ReceiverManager::sendRebootRequest()
{
    KSaveKeyData::shared().isUpdateStatus = false;
    GamepadDevice *device = m_hub ? m_hub->connectedGamepadDevice.get() : nullptr;
    if (!device || device->isRemoved())
        return;
    GamepadHeader h{};
    h.cmd = 0x0007;
    h.len = 8;
    h.totalLen = 8;
    device->send(h.toBytes(), false, true);
}

// --- Replies --------------------------------------------------------------------------

void ReceiverManager::handleInputReport(const QByteArray &report) { parseReply(report); }

void ReceiverManager::versionAnswered()
{
    if (m_versionTimeout == 0)
        return;
    (m_hub ? m_hub->scheduler() : Scheduler::instance())->cancel(m_versionTimeout);
    m_versionTimeout = 0;
}

void ReceiverManager::parseReply(const QByteArray &b)
{
    const qsizetype n = b.size();
    if (n < 6 || !canRequest)
        return;
    KData::shared().keyCode = 0;
    const auto at = [&](qsizetype i) { return quint8(b.at(i)); };
    if (at(0) == 0x0C && at(1) == 0x00) {
        if (n < 10)
            return;
        versionAnswered();
        callSlot(receiverVersionCallback, QString::asprintf("V%.2f", at(8) / 100.0), QString::number(at(9)));
        return;
    }
    if (at(0) == 0x02 && at(1) == 0x22) {
        const quint16 v = quint16(at(2) | (at(3) << 8));
        versionAnswered();
        callSlot(receiverVersionCallback, QString::asprintf("V%.2f", v / 100.0), QString::number(at(4)));
        return;
    }
    if (at(1) == 0x05 && at(4) == 0x05) {
        if (n < 21)
            return;
        if (const auto h = GamepadHeader::fromBytes(QByteArrayView(b).sliced(2, 16)))
            callSlot(onSWendleInnerDataReceived, *h, b.mid(18));
        return;
    }
    if (at(0) != 0x00 || at(1) != 0x05)
        return;
    const auto forward = [&] {
        if (n < 21)
            return;
        if (const auto h = GamepadHeader::fromBytes(QByteArrayView(b).sliced(2, 16)))
            callSlot(onSWendleDataReceived, *h, b.mid(18));
    };
    switch (at(4)) {
    case 0x03:
        if (!m_updating)
            break;
        if (currentIndex < 1)
            writeFirstSegmentChunk(true);
        else
            writeSecondSegmentChunk(true);
        break;
    case 0x04:
        if (isWriteFile) {
            forward();
            break;
        }
        if (!m_updating)
            break;
        if (currentIndex != 0)
            writeSecondSegmentChunk(false);
        else
            writeFirstSegmentChunk(false);
        callSlot(earseCallback, true);
        break;
    case 0x02:
    case 0xC3:
        forward();
        break;
    case 0x08: {
        if (n < 21)
            return;
        const quint16 pid = quint16(at(18) | (at(19) << 8));
        debugLog() << QStringLiteral(" PID: 0x%1").arg(QString::number(pid, 16).toUpper().rightJustified(4, QLatin1Char('0')));
        callSlot(getPidCallback, isKnownReceiverPid(pid));
        break;
    }
    case 0xC0: {
        if (n < 62)
            return;
        const auto info = GAMEAPD_INFO_T::fromBytes(QByteArrayView(b).sliced(18, GAMEAPD_INFO_T::size));
        if (!info)
            return;
        debugLog() << QStringLiteral("GAMEAPD_INFO_T: ") + info->description();
        gamepadInfo = *info;
        Device_Serial = info->chip_uid;
        callSlot(readGamepadInfoCallback, true);
        break;
    }
    default:
        break;
    }
}

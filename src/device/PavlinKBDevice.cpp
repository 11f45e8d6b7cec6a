#include "device/PavlinKBDevice.h"

#include "device/DeviceHub.h"
#include "platform/Scheduler.h"
#include "platform/HidBackend.h"
#include "device/KData.h"
#include "device/GlobalTool.h"
#include "device/KDeviceManager.h"
#include "platform/Logging.h"

#include <QDateTime>

namespace {

constexpr int kResendIntervalMs = 1000;
constexpr int kMaxResends = 5;
constexpr int kWaitStepMs = 1000;
constexpr int kWaitLimit = 3;

std::function<QByteArray()> &keyCodeBlockBuilder()
{
    static std::function<QByteArray()> builder;
    return builder;
}

QByteArray le32(quint32 v)
{
    QByteArray out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[i] = char((v >> (8 * i)) & 0xFF);
    return out;
}

DeviceType currentKind() { return KDeviceManager::shared().connectedDevice; }

// The Tamsk keyboard is reached through its adapter: it is listed only as
// the adapter's wireless device, not on its own cable.
bool tamskKeyboardThroughAdapter()
{
    bool wireless = false;
    for (const AllDeviceModel &e : KDeviceManager::shared().devices) {
        if (e.device != DeviceType::S_TamskKB)
            continue;
        if (e.connectionType == ConnectionType::usb)
            return false;
        wireless = true;
    }
    return wireless;
}

} // namespace

PavlinKBDevice::PavlinKBDevice(HidBackend *backend, const HidDeviceInfo &info, DeviceHub *hub,
                               Scheduler *scheduler, QObject *parent)
    : HidDeviceObject(backend, info, hub, scheduler, parent)
{
}

PavlinKBDevice::~PavlinKBDevice()
{
    PavlinKeyboardResponseWait::deviceGone(this);
}

void PavlinKBDevice::setKeyCodeBlockBuilder(std::function<QByteArray()> builder)
{
    keyCodeBlockBuilder() = std::move(builder);
}

bool PavlinKBDevice::writePadded(const QByteArray &report)
{
    return writeReport(report, reportLength, "");
}

// --- Command builder -------------------------------------------------------

QByteArray PavlinKBDevice::buildCommand(PavlinCmd cmd, const QByteArray &data, quint32 offset,
                                        quint32 length) const
{
    QByteArray out = QByteArray::fromHex("8104");
    const char p = data.isEmpty() ? '\0' : data.at(0);
    switch (cmd) {
    case PavlinCmd::KEYBOARD_WRITE_DATA_CMD:
    case PavlinCmd::KEYBOARD_READ_DATA_CMD:
    case PavlinCmd::KEYBOARD_WRITE_FLASH_CMD:
    case PavlinCmd::KEYBOARD_READ_FLASH_CMD:
    case PavlinCmd::KEYBOARD_ERASE_CUSTOM_COLOR_4K_CMD:
    case PavlinCmd::KEYBOARD_WRITE_CUSTOM_COLOR_CMD:
    case PavlinCmd::KEYBOARD_READ_CUSTOM_COLOR_CMD:
    case PavlinCmd::KEYBOARD_WRITE_VOLUME_DATA_CMD:
    case PavlinCmd::KEYBOARD_WRITE_LED_DATA_CMD:
    case PavlinCmd::KEYBOARD_WRITE_CONFIG_DATA_CMD:
    case PavlinCmd::KEYBOARD_WRITE_RESERVE2_DATA_CMD:
        out.append(data);
        break;
    case PavlinCmd::KEYBOARD_ERASE_4K_CMD:
        out.append(QByteArray::fromHex("05000000"));
        out.append(data);
        break;
    case PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD:
        out.append(char(0x08));
        out.append(p);
        out.append(QByteArray(3, '\0'));
        break;
    case PavlinCmd::KEYBOARD_RF_READ_KB_CONFIG_CMD:
        out.append(char(0x0A));
        out.append(QByteArray(7, '\0'));
        break;
    case PavlinCmd::KEYBOARD_VOST_CONFIG_CMD:
        out.append(char(0x0B));
        out.append(p);
        out.append(QByteArray(3, '\0'));
        break;
    case PavlinCmd::KEYBOARD_FIRMWARE_INFO_CMD:
        out.append(char(0x0C));
        out.append(QByteArray(7, '\0'));
        break;
    case PavlinCmd::KEYBOARD_WRITE_KEYSCODE_DATA_CMD:
        out.append(QByteArray::fromHex("A000"));
        if (keyCodeBlockBuilder())
            out.append(keyCodeBlockBuilder()());
        break;
    case PavlinCmd::KEYBOARD_WRITE_MACRO_DATA_CMD: {
        const quint32 keyCode = quint32(KData::shared().keyCode);
        const bool clear = length == 7;
        out.append(QByteArray::fromHex("A3000C00"));
        out.append(le32(keyCode * 12 + 40));
        out.append(le32(keyCode));
        out.append(le32(clear ? 0 : offset));
        out.append(le32(clear ? 0 : 4));
        break;
    }
    case PavlinCmd::KEYBOARD_WRITE_PROFILENAME_DATA_CMD: {
        // The profile block's name field: 32 bytes of UTF-16 big-endian
        // units, zero-filled; a longer name is cut after its last whole
        // character, never written past the field.
        const QByteArray name =
            GlobalTool::utf16BigEndianField(KData::shared().configName, KeyboardMappingInfo::nameSize);
        out.append(char(0xA4));
        out.append('\0');
        out.append(char(quint8(name.size())));
        out.append(QByteArray::fromHex("0004000000"));
        out.append(name);
        break;
    }
    default:
        break;
    }
    return out;
}

bool PavlinKBDevice::sendCommand(PavlinCmd cmd, const QByteArray &data, quint32 offset, quint32 length)
{
    KData::shared().currentPavlinCmdType = cmd;
    if (cmd == PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD)
        KData::shared().controlKeyReportTime = QDateTime::currentDateTime();
    if (cmd == PavlinCmd::KEYBOARD_WRITE_MACRO_DATA_CMD) {
        // Keep the edited profile in step with what the keyboard is told.
        const qint64 keyCode = KData::shared().keyCode;
        const bool clear = length == 7;
        for (auto &m : KSaveKeyData::shared().currentPavlinKbConfig.keyboardMappings) {
            if (qint64(m.keyCode) == keyCode) {
                m.mapping = clear ? 0 : offset;
                m.mappingType = clear ? 0 : 4;
            }
        }
    }
    return writePadded(buildCommand(cmd, data, offset, length));
}

bool PavlinKBDevice::sendBootPacket(const GamepadHeader &header, const QByteArray &data, bool alternate)
{
    m_bootCmdPacket = alternate ? 6 : 5;
    QByteArray report = QByteArray(1, char(REPORTID_OUT)) + char(m_bootCmdPacket) + header.toBytes() + data;
    report = report.leftJustified(reportLength, '\0', true);
    for (char b : std::as_const(report))
        debugLog() << QStringLiteral("0x%1").arg(quint8(b), 0, 16).toUpper().replace(QLatin1String("0X"), QLatin1String("0x"));
    debugLog() << QStringLiteral("-----------------");
    return writeReport(report, reportLength, nullptr);
}

// --- Prefix rules ------------------------------------------------------------

QByteArray PavlinKBDevice::reportPrefix(const QByteArray &, bool withModeByte, std::optional<DeviceType> given)
{
    const DeviceType kind = given.value_or(currentKind());
    QByteArray out;
    if (kind == DeviceType::S_NorrowKeyBoard || kind == DeviceType::S_NorrowKeyBoardReceiver
        || kind == DeviceType::S_WirelessDualQuorl || kind == DeviceType::S_TamskKB)
        out.append(char(REPORTID_OUT));
    if (withModeByte)
        out.append(char(kind == DeviceType::S_NorrowKeyBoardReceiver ? 5 : 4));
    return out;
}

QByteArray PavlinKBDevice::trevelPrefix(const QByteArray &data, bool withModeByte, std::optional<DeviceType> given)
{
    const DeviceType kind = given.value_or(currentKind());
    QByteArray out(1, char(REPORTID_OUT));
    if (withModeByte) {
        if (kind == DeviceType::S_NorrowKeyBoardReceiver)
            out.append(char(5));
        else if ((!data.isEmpty() && quint8(data.at(0)) == 0x0B) || kind == DeviceType::S_TrevelKeyboard)
            out.append(char(4));
    }
    return out;
}

QByteArray PavlinKBDevice::keyboardReportPrefix(bool withModeByte, std::optional<DeviceType> given)
{
    const DeviceType kind = given.value_or(currentKind());
    QByteArray out;
    if (kind == DeviceType::S_TamskMouse)
        out.append(char(REPORTID_OUT));
    if (withModeByte)
        out.append(char(kind == DeviceType::S_TamskMouse ? 0x44 : 4));
    return out;
}

QByteArray PavlinKBDevice::keyboardRetryPrefix(const QByteArray &data, bool withModeByte, std::optional<DeviceType> given)
{
    const DeviceType kind = given.value_or(currentKind());
    QByteArray out;
    switch (kind) {
    case DeviceType::S_NorrowKeyBoard:
    case DeviceType::S_NorrowKeyBoardReceiver:
    case DeviceType::S_WirelessDualQuorl:
    case DeviceType::S_TamskKB:
    case DeviceType::S_TamskMouse:
    case DeviceType::S_TamskKBAdapter:
        out.append(char(REPORTID_OUT));
        break;
    default:
        break;
    }
    if (withModeByte) {
        if (kind == DeviceType::S_NorrowKeyBoardReceiver)
            out.append(char(5));
        else if (!data.isEmpty() && quint8(data.at(0)) == 0x0B)
            out.append(char(4));
        else if (kind == DeviceType::S_TamskKB)
            out.append(char(tamskKeyboardThroughAdapter() ? 0x04 : 0x84));
        else if (kind == DeviceType::S_TamskMouse)
            out.append(char(0x44));
        else if (kind == DeviceType::S_TamskKBAdapter)
            out.append(char(4));
    }
    return out;
}

// --- Senders -------------------------------------------------------------------

DeviceType PavlinKBDevice::ownKind() const { return hub() ? hub()->kindOf(deviceId()) : currentKind(); }

bool PavlinKBDevice::sendReport(const QByteArray &data, bool withModeByte)
{
    return writePadded(reportPrefix(data, withModeByte, ownKind()) + data);
}

bool PavlinKBDevice::sendKeyboardReport(const QByteArray &data, bool withModeByte)
{
    return writePadded(keyboardReportPrefix(withModeByte, ownKind()) + data);
}

void PavlinKBDevice::sendKeyboardReportWithRetry(const QByteArray &data, bool withModeByte)
{
    const QByteArray report = keyboardRetryPrefix(data, withModeByte, ownKind()) + data;
    const DeviceHub *h = hub();
    if (h && h->updateProbes.tamskKeyboardUpdating && h->updateProbes.tamskKeyboardUpdating(deviceId())) {
        writePadded(report);
        return;
    }
    startResendState(report);
}

void PavlinKBDevice::startResendState(const QByteArray &report)
{
    if (m_resend.retryTimer)
        m_resend.retryTimer->stop();
    m_resend.retryTimer.reset();
    m_resend.retryCount = 0;
    m_resend.retryData = report;
    writePadded(report);
    startRetryTimer();
}

void PavlinKBDevice::startRetryTimer()
{
    if (m_resend.retryTimer || !m_resend.retryData || isRemoved())
        return;
    m_resend.retryTimer = std::make_unique<SchedulerTimer>(scheduler());
    m_resend.retryTimer->setCallback([this] { resendTick(); });
    m_resend.retryTimer->start(kResendIntervalMs);
}

void PavlinKBDevice::resendTick()
{
    if (!m_resend.retryData) {
        m_resend.retryTimer.reset();
        return;
    }
    if (m_resend.retryCount > kMaxResends - 1) {
        debugLog() << QStringLiteral("Retry timeout");
        m_resend = ResendState{};
        emit resendTimedOut();
        return;
    }
    ++m_resend.retryCount;
    debugLog() << QStringLiteral("Retry sending data... count: %1").arg(m_resend.retryCount);
    writePadded(*m_resend.retryData);
}

void PavlinKBDevice::stopSendRetry(bool cancelWorkItem)
{
    m_resend = ResendState{};
    if (cancelWorkItem)
        PavlinKeyboardResponseWait::cancelFor(deviceId());
}

bool PavlinKBDevice::awaitsAnswer() const
{
    if (isRemoved())
        return false;
    return m_resend.retryData.has_value() || PavlinKeyboardResponseWait::deviceId() == deviceId();
}

void PavlinKBDevice::sendReportWithRetry(const QByteArray &data)
{
    const QByteArray report = data.leftJustified(reportLength, '\0', true);
    writePadded(report);
    PavlinKeyboardResponseWait::start(this, report);
}

void PavlinKBDevice::onRemoved()
{
    m_resend = ResendState{};
    PavlinKeyboardResponseWait::deviceGone(this);
}

// --- Response wait ----------------------------------------------------------------

namespace {

struct WaitChain {
    QPointer<PavlinKBDevice> device;
    QByteArray report;
    int counter = 0;
    std::unique_ptr<SchedulerTimer> timer;
    std::function<void()> onTimeout;
};

WaitChain &chain()
{
    static WaitChain c;
    return c;
}

void waitStep()
{
    WaitChain &c = chain();
    if (!c.device || c.device->isRemoved()) {
        c.timer.reset();
        return;
    }
    if (c.counter >= kWaitLimit) {
        debugLog() << QStringLiteral("达到最大重试次数，停止重试");
        c.timer.reset();
        if (c.onTimeout)
            c.onTimeout();
        return;
    }
    ++c.counter;
    debugLog() << QStringLiteral("未收到响应，尝试第 %1 次重发...").arg(c.counter);
    c.device->writePadded(c.report);
    c.timer->start(kWaitStepMs);
}

} // namespace

void PavlinKeyboardResponseWait::start(PavlinKBDevice *device, const QByteArray &report)
{
    WaitChain &c = chain();
    c.device = device;
    c.report = report;
    c.counter = 0;
    c.timer = std::make_unique<SchedulerTimer>(device ? device->scheduler() : nullptr);
    c.timer->setSingleShot(true);
    c.timer->setCallback(&waitStep);
    c.timer->start(kWaitStepMs);
}

void PavlinKeyboardResponseWait::cancel()
{
    WaitChain &c = chain();
    c.timer.reset();
    c.device.clear();
    c.report.clear();
    c.counter = 0;
}

void PavlinKeyboardResponseWait::deviceGone(const PavlinKBDevice *device)
{
    if (chain().device == device)
        cancel();
}

void PavlinKeyboardResponseWait::cancelFor(qint32 deviceId)
{
    if (PavlinKeyboardResponseWait::deviceId() == deviceId)
        cancel();
}

std::optional<qint32> PavlinKeyboardResponseWait::deviceId()
{
    const WaitChain &c = chain();
    if (!c.timer || !c.timer->isActive() || !c.device)
        return std::nullopt;
    return c.device->deviceId();
}

bool PavlinKeyboardResponseWait::isActive()
{
    return chain().timer && chain().timer->isActive();
}

void PavlinKeyboardResponseWait::setTimeoutHandler(std::function<void()> handler)
{
    chain().onTimeout = std::move(handler);
}

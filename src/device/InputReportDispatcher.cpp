#include "device/InputReportDispatcher.h"

#include "device/BootManager.h"
#include "device/GamepadDevice.h"
#include "device/GamepadReplyParser.h"
#include "device/GlobalTool.h"
#include "device/HIDManager.h"
#include "device/KData.h"
#include "device/KDeviceManager.h"
#include "device/PavlinKBDevice.h"
#include "device/ReceiverManager.h"
#include "device/ReplyRoutes.h"
#include "platform/Logging.h"

namespace {

quint8 byteAt(const QByteArray &r, qsizetype i) { return i < r.size() ? quint8(r.at(i)) : 0; }
quint16 readLe16(const QByteArray &r, qsizetype i) { return quint16(byteAt(r, i) | (byteAt(r, i + 1) << 8)); }
QByteArray slice(const QByteArray &r, qsizetype from, qsizetype len) { return GlobalTool::clampedSubdata(r, from, len); }
QByteArray tail(const QByteArray &r, qsizetype from) { return GlobalTool::clampedSubdata(r, from, r.size()); }
void hexLine(const QByteArray &r) { debugLog() << hexDump(r); }
void upLine(const QByteArray &r) { debugLog() << QStringLiteral("⬆️ ") + hexDump(r); }

// Whether `r` carries keys or buttons held: such reports are never logged.
bool carriesKeys(const ReplyRoute *route, const QByteArray &r)
{
    if (byteAt(r, 2) == 3 && byteAt(r, 3) == 9)
        return true; // a keyboard's live key report
    using H = ReplyRoute::Heard;
    if (route && (route->heard == H::UnlessInputState || route->heard == H::UnlessInputStateOrAwaited)
        && byteAt(r, 0) == 3)
        return true; // a controller's input state
    return route && route->keyReport && route->keyReport(r);
}

void byteLines(const QByteArray &r)
{
    for (qsizetype i = 0; i < r.size(); ++i)
        debugLog() << QStringLiteral("data[%1] = 0x%2").arg(i).arg(QString::number(quint8(r.at(i)), 16));
}

} // namespace

// The retry stops end the pending state of the device the report came
// from, never another device's.
void InputReportDispatcher::controllerRetryStop(qint32 deviceId)
{
    // The query the device's identification wrote is answered as well: the
    // object it went out with stays the hub's controller only until a card
    // takes the entry's own object (or another device's), and no other
    // route reaches it.
    m_hub.endIdentifyingWait(deviceId);
    if (m_hub.connectedGamepadDevice && m_hub.connectedGamepadDevice->deviceId() == deviceId) {
        m_hub.connectedGamepadDevice->autoRetryTick(true);
        return;
    }
    // The request may wait on the device's own object while the hub holds
    // another device's controller (the card on show is another device's).
    if (m_hub.stopControllerWaitOf(deviceId))
        return;
    if (m_hub.connectedGamepadDevice)
        PavlinKeyboardResponseWait::cancelFor(deviceId);
}

void InputReportDispatcher::keyboardRetryStop(qint32 deviceId)
{
    // The device answered: whichever of its keyboard objects sent the
    // query (the hub's keyboard, or the one its identification asked
    // through while another keyboard is the hub's) sends it no more.
    m_hub.stopKeyboardRetryOf(deviceId);
    PavlinKeyboardResponseWait::cancelFor(deviceId);
}

bool InputReportDispatcher::isHeard(DeviceType kind, QByteArrayView r, bool keyStatesHeard, bool controllerAwaits)
{
    const qsizetype n = r.size();
    const auto at = [&](qsizetype i) { return i < n ? quint8(r[i]) : quint8(0); };
    if (n >= 11 && at(3) == 0x0B)
        return true; // adapter status, whatever the kind
    const ReplyRoute *route = ReplyRoutes::find(kind);
    using H = ReplyRoute::Heard;
    switch (route ? route->heard : H::Always) {
    case H::UnlessInputState:
        return n < 1 || at(0) != 3;
    case H::UnlessInputStateOrAwaited:
        return controllerAwaits || n < 1 || at(0) != 3;
    case H::UnlessKeyState:
        return keyStatesHeard || !(n >= 18 && at(2) == 3 && at(3) == 9);
    case H::Always:
        break;
    }
    return true;
}

void InputReportDispatcher::dispatch(qint32 deviceId, const QByteArray &r)
{
    // Read as the kind of the device that sent it, not as the kind of
    // another device whose card shows.
    const DeviceType kind = routeKind(deviceId);
    if (!carriesKeys(ReplyRoutes::find(kind), r))
        upLine(r);
    const bool answer = m_hub.mayAnswer(deviceId);
    m_hub.noteReportDispatched(deviceId);
    if (!answer) {
        // Another device's request is waiting: this report answers nothing
        // here. A device being identified still gets its identity report.
        if (kind == DeviceType::None)
            m_hub.bootManager().handleBootReport(deviceId, r);
        return;
    }
    const ReplyRoute *route = ReplyRoutes::find(kind);
    if (adapterStatus(deviceId, r, route ? route->adapterStatus : ReplyRoute::AdapterStatus::Adapter))
        return;
    if (kind == DeviceType::None) {
        controllerRetryStop(deviceId);
        m_hub.bootManager().handleBootReport(deviceId, r);
        return;
    }
    if (!route || !route->route) {
        debugLog() << QStringLiteral("no reply route for %1: report dropped").arg(deviceTypeName(kind));
        return;
    }
    route->route(RoutedReply(*this, m_hub, deviceId, r, kind));
}

// The kind device `deviceId`'s reports are routed as. The kind it reads as
// (DeviceHub::kindOf) falls back on the card shown, which may be a family
// no device present lists: then the device's own listed kind is taken.
// The card's kind stays when the device lists none (it is still being
// identified), when it is None (a page has the identity query out: no kind
// is addressed) or when the card is a bootloader's (an update's: the kinds
// each family's reply routes declare bootloaders).
DeviceType InputReportDispatcher::routeKind(qint32 deviceId) const
{
    const DeviceType readAs = m_hub.kindOf(deviceId);
    const QList<DeviceType> listed = DeviceHub::entryKinds(deviceId);
    if (listed.isEmpty() || listed.contains(readAs) || readAs == DeviceType::None
        || ReplyRoutes::isBootloader(readAs))
        return readAs;
    return listed.first();
}

// An adapter connection status (a keyboard-protocol reply, command 0x0B)
// goes to the link handler of the receiver or adapter that sent it, never
// to another's; true when the report ends there.
bool InputReportDispatcher::adapterStatus(qint32 deviceId, const QByteArray &r, ReplyRoute::AdapterStatus rule)
{
    const qsizetype n = r.size();
    const quint8 b2 = byteAt(r, 2), b3 = byteAt(r, 3);
    if (n < 11 || b3 != 0x0B)
        return false;
    using A = ReplyRoute::AdapterStatus;
    if (rule == A::OwnAdapter && b2 == 3) {
        // Answered: the query is not sent again.
        keyboardRetryStop(deviceId);
        m_hub.answerNorrowReceiverLink(deviceId, byteAt(r, 10) == 1);
        return true;
    }
    if (n >= 13 && byteAt(r, 11) == 0x60 && byteAt(r, 12) == 0x20) {
        if (b2 == 3) {
            // Answered: the query is not sent again.
            keyboardRetryStop(deviceId);
            m_hub.answerTamskAdapterLink(deviceId, int(byteAt(r, 10)));
        }
        return true;
    }
    if (rule == A::RoutedOn)
        return false;
    if (b2 == 3)
        m_hub.answerPavlinReceiverLink(deviceId, byteAt(r, 10) == 1);
    return true;
}

// --- What a route hands a report to ------------------------------------------

void RoutedReply::logHex() const
{
    if (!carriesKeys(ReplyRoutes::find(m_kind), m_report))
        hexLine(m_report);
}

void RoutedReply::logArrival() const
{
    if (!carriesKeys(ReplyRoutes::find(m_kind), m_report))
        upLine(m_report);
}
void RoutedReply::endControllerWait() const
{
    // An answer none of the device's requests waits for (a late answer of
    // one given up, another command's) ends nothing: the request out goes
    // on being resent until its own answer comes.
    if (m_hub.controllerAnswers().isForeign(m_deviceId, m_report))
        return;
    m_dispatcher.controllerRetryStop(m_deviceId);
}
void RoutedReply::endKeyboardWait() const { m_dispatcher.keyboardRetryStop(m_deviceId); }
void RoutedReply::toDataManager(DataManagerFamily family) const { m_hub.deliverToDataManager(family, m_report); }

void RoutedReply::toControllerParser(GamepadReplyParser::Variant variant) const
{
    GamepadReplyParser::parse(m_hub, m_deviceId, m_report, variant, m_kind);
}

void RoutedReply::toReceiverManager() const { m_hub.receiverManager().handleInputReport(m_report, m_deviceId); }
void RoutedReply::toKeyboardParser() const { m_dispatcher.keyboardReply(m_deviceId, m_report); }

void InputReportDispatcher::keyboardReply(qint32 deviceId, const QByteArray &r)
{
    if (r.size() < 18)
        return;
    const quint8 b2 = quint8(r.at(2)), b3 = quint8(r.at(3));
    if (b3 != 9)
        hexLine(r);
    if (b2 == 0 && b3 == 0) {
        const quint16 c = readLe16(r, 4);
        quint16 value = 0;
        if (c == 0xC3) {
            value = readLe16(r, 18);
            debugLog() << QStringLiteral("crc = %1").arg(value);
        } else if (c == 8) {
            value = readLe16(r, 18);
            debugLog() << QStringLiteral("pid = 0x%1").arg(QString::number(value, 16));
        }
        m_hub.answerBootHandler(deviceId, int(c), value, r);
        return;
    }
    if (b2 == 4) {
        callSlot(m_hub.handlerPavlinErrorReply, r);
        return;
    }
    if (b2 != 3)
        return;
    switch (b3) {
    case 0x01:
        debugLog() << QStringLiteral("写入数据成功！");
        callSlot(m_hub.handlerPavlinWriteConfig);
        break;
    case 0x02:
        callSlot(m_hub.handlerPavlinReadConfig, tail(r, 10));
        break;
    case 0x05:
        debugLog() << QStringLiteral("擦除成功！！！");
        callSlot(m_hub.handlerPavlinERASEComplete);
        break;
    case 0x06:
        debugLog() << QStringLiteral("Flash写入成功！！！");
        callSlot(m_hub.handlerPavlinWriteFlashComplete);
        break;
    case 0x07:
        debugLog() << QStringLiteral("Flash读取成功！！！");
        callSlot(m_hub.handlerPavlinReadFlashComplete, tail(r, 10));
        break;
    case 0x09:
        keyState(r);
        break;
    case 0x0A:
        debugLog() << QStringLiteral("读取版本 成功！！！");
        byteLines(r);
        callSlot(m_hub.handlerPavlinReadVerison, slice(r, 10, 6));
        break;
    case 0x0C:
        debugLog() << QStringLiteral("读取接收 版本 成功！！！");
        byteLines(r);
        callSlot(m_hub.handlerPavlinReceiverVerisonInfo, slice(r, 10, 6));
        break;
    case 0x0D:
        debugLog() << QStringLiteral("擦除灯光成功！");
        callSlot(m_hub.handlerPavlinERASE_CUSTOM_COLOR_4KComplete);
        break;
    case 0x0E:
        callSlot(m_hub.handlerPavlinWRITE_CUSTOM_COLORComplete);
        break;
    case 0x0F:
        callSlot(m_hub.handlerPavlinReadCustomColorComplete, tail(r, 10));
        break;
    case 0xA0:
        callSlot(m_hub.handlerPavlinChangeKeyComplete);
        break;
    case 0xA3:
        callSlot(m_hub.handlerPavlinWriteMacroComplete);
        break;
    case 0xA4:
        debugLog() << QStringLiteral("修改配置名！！！");
        callSlot(m_hub.handlerPavlinWriteProfileNameComplete);
        break;
    case 0xA6:
        debugLog() << QStringLiteral("灯光设置回调");
        callSlot(m_hub.handlerPavlinWriteLedDataComplete);
        break;
    case 0xA7:
        debugLog() << QStringLiteral("写入配置成功！！！");
        callSlot(m_hub.handlerPavlinWriteConfig);
        break;
    case 0xA8:
        debugLog() << QStringLiteral("设置灯光成功！");
        callSlot(m_hub.handlerPavlinWRITE_RESERVE2Complete);
        break;
    default:
        break;
    }
}

void InputReportDispatcher::keyState(const QByteArray &r)
{
    const KeyStateSink &sink = m_hub.keyStateSink();
    if (r.size() >= 28)
        callSlot(sink.processSuperKeyMask, readLe16(r, 26));
    if (KSaveKeyData::shared().isStopDealKey || m_hub.isProcessing)
        return;
    m_hub.isProcessing = true;
    const QByteArray bitmap = slice(r, 10, 16);
    if (!m_hub.previousTempData || *m_hub.previousTempData != bitmap) {
        callSlot(sink.processKeyBitmap, bitmap);
        m_hub.previousTempData = bitmap;
    }
    const double gap = sink.timaGap ? sink.timaGap() : 0.2;
    QPointer<HIDManager> hub(&m_hub);
    m_hub.scheduler()->schedule(int(gap * 1000.0 + 0.5), [hub] {
        if (hub)
            hub->isProcessing = false;
    }, &m_hub);
}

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
#include "platform/Logging.h"

namespace {

quint8 byteAt(const QByteArray &r, qsizetype i) { return i < r.size() ? quint8(r.at(i)) : 0; }
quint16 readLe16(const QByteArray &r, qsizetype i) { return quint16(byteAt(r, i) | (byteAt(r, i + 1) << 8)); }
QByteArray slice(const QByteArray &r, qsizetype from, qsizetype len) { return GlobalTool::clampedSubdata(r, from, len); }
QByteArray tail(const QByteArray &r, qsizetype from) { return GlobalTool::clampedSubdata(r, from, r.size()); }
void hexLine(const QByteArray &r) { debugLog() << hexDump(r); }
void upLine(const QByteArray &r) { debugLog() << QStringLiteral("⬆️ ") + hexDump(r); }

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
    if (!m_hub.connectedGamepadDevice)
        return;
    if (m_hub.connectedGamepadDevice->deviceId() == deviceId)
        m_hub.connectedGamepadDevice->autoRetryTick(true);
    else
        PavlinKeyboardResponseWait::cancelFor(deviceId);
}

void InputReportDispatcher::keyboardRetryStop(qint32 deviceId)
{
    if (!m_hub.connectedPavlinKBDevice)
        return;
    if (m_hub.connectedPavlinKBDevice->deviceId() == deviceId)
        m_hub.connectedPavlinKBDevice->stopSendRetry(true);
    else
        PavlinKeyboardResponseWait::cancelFor(deviceId);
}

bool InputReportDispatcher::isHeard(DeviceType kind, QByteArrayView r, bool keyStatesHeard, bool controllerAwaits)
{
    const qsizetype n = r.size();
    const auto at = [&](qsizetype i) { return i < n ? quint8(r[i]) : quint8(0); };
    if (n >= 11 && at(3) == 0x0B)
        return true; // adapter status, whatever the kind
    using D = DeviceType;
    switch (kind) {
    case D::Lunden:
    case D::Corvat:
    case D::CorvatBoot:
    case D::CorvatReceiver:
    case D::CorvatWireless:
    case D::CorvatWire:
    case D::S_Gassin:
    case D::S_Plinket:
    case D::S_PlinketReceiver:
    case D::S_PlinketReceiverBoot:
    case D::S_PlinketBoot:
        return n < 1 || at(0) != 3;
    case D::LundenReceiver:
    case D::LundenReceiverBoot:
    case D::CorvatWirelessReceiver:
    case D::S_GassinReceiver:
        return controllerAwaits || n < 1 || at(0) != 3;
    case D::Keyboard:
    case D::KeyboardAdapter:
    case D::PavlinKeyBoard:
    case D::PavlinKeyBoardReceiver:
        return keyStatesHeard || !(n >= 18 && at(2) == 3 && at(3) == 9);
    default:
        return true;
    }
}

void InputReportDispatcher::dispatch(qint32 deviceId, const QByteArray &r)
{
    upLine(r);
    const DeviceType kind = KDeviceManager::shared().connectedDevice;
    const bool answer = m_hub.mayAnswer(deviceId);
    m_hub.noteReportDispatched(deviceId);
    if (!answer) {
        // Another device's request is waiting: this report answers nothing
        // here. A device being identified still gets its identity report.
        if (kind == DeviceType::None)
            m_hub.bootManager().handleBootReport(deviceId, r);
        return;
    }
    const qsizetype n = r.size();
    const quint8 b0 = byteAt(r, 0), b2 = byteAt(r, 2), b3 = byteAt(r, 3);

    // Adapter connection status (a keyboard-protocol reply, command 0x0B).
    if (n >= 11 && b3 == 0x0B) {
        if ((kind == DeviceType::S_NorrowKeyBoard || kind == DeviceType::S_NorrowKeyBoardReceiver) && b2 == 3) {
            callSlot(m_hub.handlerNorrowUSBAdatarConnect, byteAt(r, 10) == 1);
            return;
        }
        if (n >= 13 && byteAt(r, 11) == 0x60 && byteAt(r, 12) == 0x20) {
            if (b2 == 3)
                callSlot(m_hub.handlerTamskAdatarConnect, int(byteAt(r, 10)));
            return;
        }
        if (kind != DeviceType::S_OrletJoyStickBoot) {
            if (b2 == 3)
                callSlot(m_hub.handlerUSBAdatarConnect, byteAt(r, 10) == 1);
            return;
        }
    }

    using D = DeviceType;
    using V = GamepadReplyParser::Variant;
    const auto toManager = [&](DataManagerFamily f) { m_hub.deliverToDataManager(f, r); };
    switch (kind) {
    case D::Keyboard:
    case D::KeyboardAdapter:
    case D::PavlinKeyBoard:
    case D::PavlinKeyBoardReceiver:
        keyboardReply(r);
        return;
    case D::Mouse:
    case D::MouseAdapter:
        toManager(DataManagerFamily::Mouse);
        return;
    case D::Lunden:
    case D::Corvat:
    case D::CorvatBoot:
    case D::CorvatReceiver:
    case D::CorvatWireless:
    case D::CorvatWire:
    case D::S_Gassin:
        if (b0 != 3) {
            hexLine(r);
            controllerRetryStop(deviceId);
        }
        GamepadReplyParser::parse(m_hub, deviceId, r, V::Controller, kind);
        return;
    case D::LundenReceiver:
    case D::LundenReceiverBoot:
    case D::CorvatWirelessReceiver:
    case D::S_GassinReceiver:
        if (b0 != 3)
            hexLine(r);
        controllerRetryStop(deviceId);
        GamepadReplyParser::parse(m_hub, deviceId, r, V::Receiver, kind);
        return;
    case D::LundenBootDock:
    case D::LundenBoot:
    case D::S_GassinBoot:
        if (b0 != 3)
            hexLine(r);
        controllerRetryStop(deviceId);
        GamepadReplyParser::parse(m_hub, deviceId, r, V::Bootloader, kind);
        return;
    case D::ObrinExtense:
        controllerRetryStop(deviceId);
        toManager(DataManagerFamily::ObrinUpdate);
        return;
    case D::ObrinReceiver:
    case D::OmbrelReceiver:
    case D::Merrow:
    case D::S_WendleBleAdapter:
    case D::S_WendleBleAdapterBoot:
    case D::MerrowXbox:
        upLine(r);
        controllerRetryStop(deviceId);
        m_hub.receiverManager().handleInputReport(r);
        return;
    case D::HarnelBlue:
    case D::CorvatWirelessBoot:
        controllerRetryStop(deviceId);
        toManager(DataManagerFamily::HarnelBlue);
        return;
    case D::S_Plinket:
    case D::S_PlinketReceiver:
    case D::S_PlinketReceiverBoot:
    case D::S_PlinketBoot:
        if (b0 == 3)
            return;
        controllerRetryStop(deviceId);
        toManager(DataManagerFamily::Plinket);
        return;
    case D::S_Orlet:
    case D::S_OrletBoot:
        controllerRetryStop(deviceId);
        toManager(DataManagerFamily::SOrlet);
        return;
    case D::S_OrletJoyStick:
    case D::S_OrletJoyStickBoot:
        controllerRetryStop(deviceId);
        toManager(DataManagerFamily::SOrletJoy);
        return;
    case D::S_NorrowKeyBoard:
    case D::S_NorrowKeyBoardBoot:
    case D::S_NorrowKeyBoardReceiverBoot:
    case D::S_WirelessDualQuorl:
    case D::S_WirelessSingleQuorl:
    case D::S_WirelessStickQuorl:
        if (n >= 11 && b3 != 9)
            upLine(r);
        keyboardRetryStop(deviceId);
        toManager(DataManagerFamily::SNorrowKB);
        return;
    case D::S_NorrowKeyBoardReceiver:
        if (b3 != 9)
            hexLine(r);
        controllerRetryStop(deviceId);
        toManager(DataManagerFamily::SNorrowKB);
        return;
    case D::S_Sowden:
        toManager(DataManagerFamily::Sowden);
        return;
    case D::S_TamskKB:
    case D::S_TamskKBBoot:
    case D::S_TamskKBAdapter:
    case D::S_TamskKBAdapterBoot: {
        if (n >= 11)
            upLine(r);
        const auto &probe = m_hub.updateProbes.tamskKeyboardUpdating;
        if (probe && probe() && (n < 19 || readLe16(r, 2) == 0x13))
            return;
        keyboardRetryStop(deviceId);
        toManager(DataManagerFamily::STamskKB);
        return;
    }
    case D::S_TamskMouse:
    case D::S_TamskMouseBoot:
        if (n >= 11 && b3 != 9)
            upLine(r);
        controllerRetryStop(deviceId);
        toManager(DataManagerFamily::STamskMouse);
        return;
    case D::S_QuessaPro:
    case D::S_QuessaProVost:
    case D::S_QuessaProBoot:
        upLine(r);
        toManager(DataManagerFamily::QuessaPro);
        return;
    case D::S_Brindle:
    case D::S_BrindleBoot:
    case D::S_BrindleReceiver:
    case D::S_BrindleReceiverBoot:
        upLine(r);
        toManager(DataManagerFamily::Brindle);
        return;
    case D::S_IlvanePlus:
    case D::S_IlvanePlusBoot:
    case D::S_IlvanePlusReceiver:
    case D::S_IlvanePlusReceiverBoot:
    case D::S_Ilvane:
    case D::S_IlvaneBoot:
    case D::S_IlvaneReceiver:
    case D::S_IlvaneReceiverBoot:
        toManager(DataManagerFamily::IlvanePlus);
        return;
    case D::S_PlinketPro:
    case D::S_PlinketProBoot:
    case D::S_PlinketProReceiver:
    case D::S_PlinketProReceiverBoot:
        toManager(DataManagerFamily::PlinketPro);
        return;
    case D::S_QuessaMouse:
        toManager(DataManagerFamily::QuessaMouse);
        return;
    case D::S_TrevelKeyboard:
        toManager(DataManagerFamily::TrevelKB);
        return;
    case D::S_Fenlow:
        toManager(DataManagerFamily::Fenlow);
        return;
    case D::None:
        controllerRetryStop(deviceId);
        m_hub.bootManager().handleBootReport(deviceId, r);
        return;
    default:
        return;
    }
}

void InputReportDispatcher::keyboardReply(const QByteArray &r)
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
        callSlot(m_hub.handlerBootCallback, int(c), value, r);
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

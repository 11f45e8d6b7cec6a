#include "device/GamepadReplyParser.h"

#include "device/BootManager.h"
#include "device/GamepadHeader.h"
#include "device/GamepadManager.h"
#include "device/GlobalTool.h"
#include "device/DeviceHub.h"
#include "platform/Logging.h"

namespace GamepadReplyParser {

namespace {

QByteArray range(const QByteArray &r, qsizetype from, qsizetype to) // both ends included
{
    return GlobalTool::clampedSubdata(r, from, to - from + 1);
}

QString headerText(const GamepadHeader &h)
{
    return QStringLiteral("GamepadHeader(cmd: %1, cmdParams: %2, len: %3, crc16: %4, totalLen: %5, offset: %6)")
        .arg(h.cmd)
        .arg(h.cmdParams)
        .arg(h.len)
        .arg(h.crc16)
        .arg(h.totalLen)
        .arg(h.offset);
}

} // namespace

void parse(DeviceHub &hub, qint32 deviceId, const QByteArray &r, Variant variant, DeviceType kind)
{
    const qsizetype n = r.size();
    const bool boot = variant == Variant::Bootloader;
    if (!boot) {
        if (n < 1)
            return;
        const quint8 b0 = quint8(r.at(0));
        if (b0 != 0 && b0 != 2)
            return;
    } else {
        if (n < 18)
            return;
        // The dock's version answer names no command: it ends the version
        // read out on the device it came from.
        if (quint8(r.at(2)) == 0x22)
            hub.controllerAnswers().answer(deviceId, 0, 0, range(r, 4, 11), ControllerAnswers::dockVersionStatus);
    }
    const auto parsed = GamepadHeader::fromBytes(GlobalTool::clampedSubdata(r, 2, 16));
    if (!parsed)
        return; // shorter than a header: nothing to answer
    const GamepadHeader h = *parsed;
    // The payload: `len` bytes from byte 18, never past the report's end.
    const QByteArray payload = GlobalTool::clampedSubdata(r, 18, h.len);

    if (!boot && h.cmd == 0 && h.cmdParams == 5) {
        // A read from flash (a version word): the read out on the device it
        // came from takes it.
        if (n < 20)
            return;
        const QByteArray read =
            kind == DeviceType::CorvatBoot ? range(r, 18, 23) : GlobalTool::clampedSubdata(r, 20, h.len);
        hub.controllerAnswers().answer(deviceId, 5, h.offset, read, ControllerAnswers::bootStatus);
        return;
    }
    // The Corvat's edition answer (02 22) is heard by the request that asked
    // for it, on its own device (the shell's requests); no slot takes it.
    if (variant == Variant::Controller && n >= 9 && kind == DeviceType::Corvat && quint8(r.at(0)) == 2
        && quint8(r.at(1)) == 0x22)
        return;
    if (variant != Variant::Controller)
        debugLog() << headerText(h);
    if (variant == Variant::Receiver && h.cmd == 0x0F) {
        hub.answerReceiverStatus(deviceId, h.cmdParams == 2);
        return;
    }
    // An answer owed to a request given up (on the line of the device it
    // came from) is nobody's: no request takes it, no slot hears it.
    if ((h.cmd == ControllerAnswers::okStatus || h.cmd == ControllerAnswers::errorStatus)
        && hub.takeOwedAnswer(deviceId, r))
        return;
    if (h.cmd == 5) {
        debugLog() << QStringLiteral("RspError ") + hexDump(r);
        // It fails the request it names on the device it came from; one that
        // no request of that device takes fails nothing.
        if (hub.controllerAnswers().error(deviceId, h.cmdParams) != ControllerAnswers::Heard::NotAwaited)
            return;
        if (variant == Variant::Controller)
            callSlot(hub.handlerErrorInfoReback);
        return;
    }
    if (h.cmd == 1) {
        debugLog() << QStringLiteral("BOOT_RSP_ERROR ") + hexDump(r);
        return;
    }
    const bool ctl = variant == Variant::Controller;
    if (h.cmd == 4) {
        // The request this answers, on the device it came from, hears it
        // first; an answer no request waits for goes on to the slots of
        // what listens without asking (key states, work mode). The answers
        // that only a request asks for (versions, flash reads, the platform
        // set) have no slot: a request waits for each on its own device.
        if (hub.controllerAnswers().answer(deviceId, h.cmdParams, h.offset, payload) == ControllerAnswers::Heard::Taken)
            return;
        switch (h.cmdParams) {
        case 0x01:
            switch (GamepadManager::shared().gamepadWriteType) {
            case HIDGamepadWriteControlType::Type_DeleteMacro:
                callSlot(hub.handlerGamepadLundenDeleteMacro);
                break;
            case HIDGamepadWriteControlType::Type_BindMacro:
                callSlot(hub.handlerGamepadLundenBindMacro);
                break;
            default:
                callSlot(hub.handlerGamepadLundenWriteConfig);
                break;
            }
            break;
        case 0x02:
            callSlot(hub.handlerGamepadLundenReadConfig, payload);
            break;
        case 0x03:
            hub.answerKeyAndJoy(deviceId, payload);
            callSlot(hub.handlerKeyViewKeyAndJoy, payload);
            break;
        case 0x06:
            if (ctl)
                callSlot(hub.handlerCustomSaveDataCmd);
            break;
        case 0x07:
            callSlot(hub.handlerGamepadLundenHidReportComplete);
            break;
        case 0x0D:
            callSlot(hub.handlerGamepadLundenReadSlotDataComplete);
            break;
        case 0x40:
            if (ctl)
                callSlot(hub.handlerCustomSetRGBThemeColorCmd);
            break;
        case 0x41:
            if (ctl)
                callSlot(hub.handlerGamepadCorvatGetColorType, payload);
            break;
        case 0x102:
            callSlot(hub.handlerGamepadLundenReadMacroComplete, payload);
            break;
        case 0x103:
            callSlot(hub.handlerGamepadLundenWriteMacroComplete);
            break;
        case 0x104:
            callSlot(hub.handlerGamepadLundenERASEComplete);
            break;
        case 0x105:
            if (ctl && n >= 15)
                hub.answerWorkMode(deviceId, int(quint8(r.at(14))));
            break;
        case 0x120:
            if (ctl && n >= 19)
                hub.answerAdapterLink(deviceId, quint8(r.at(18)) == 1);
            break;
        default:
            break;
        }
        return;
    }
    if (h.cmd != 0)
        return;
    const quint16 value18 = n >= 20 ? quint16(quint8(r.at(18)) | (quint8(r.at(19)) << 8)) : 0;
    switch (h.cmdParams) {
    case 5: // only the bootloader variant gets here
        // A read from flash the device's read out waits for ends it alone.
        if (hub.controllerAnswers().answer(deviceId, 5, h.offset, range(r, 18, 23), ControllerAnswers::bootStatus)
            == ControllerAnswers::Heard::Taken)
            break;
        hub.answerBoot(deviceId, 5, quint16(0), range(r, 18, 23));
        break;
    case 8:
        debugLog() << QStringLiteral("pid = 0x%1").arg(QString::number(value18, 16));
        if (ctl) {
            hub.bootManager().handleBootReport(deviceId, r);
            hub.answerBoot(deviceId, 8, value18, range(r, 18, 33));
        } else {
            hub.answerBoot(deviceId, 8, value18, QByteArray());
        }
        break;
    case 0xC0:
        // A controller's information answer goes to the request that asked
        // for it (the shell's, on its own device).
        if (!ctl)
            hub.answerBoot(deviceId, 0xC0, quint16(0), QByteArray());
        break;
    case 0xC1:
        hub.answerBoot(deviceId, 0xC1, quint16(0), ctl ? range(r, 18, 25) : range(r, 18, 33));
        break;
    case 0xC2:
        if (variant == Variant::Receiver)
            debugLog() << QStringLiteral("BOOT_SAVE_HEAD_4K_CMD");
        hub.answerBoot(deviceId, 0xC2, quint16(0), QByteArray());
        break;
    case 0xC3:
        debugLog() << QStringLiteral("crc = %1").arg(value18);
        hub.answerBoot(deviceId, 0xC3, value18, QByteArray());
        break;
    default:
        hub.answerBoot(deviceId, int(h.cmdParams), quint16(0), QByteArray());
        break;
    }
}

} // namespace GamepadReplyParser

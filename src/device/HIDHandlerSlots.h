#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// One optional completion per kind of device answer, for the answers no
// request of the device awaits. A request that waits for its own answer
// does not use them: it waits on the device it is written to, for the
// answer naming its command (DeviceHub::controllerAnswers(),
// ControllerAsk, the shell's requests), and those answers reach no slot
// (the controllers' versions, flash reads and platform switches have none).
// A device's boot answers have no slot either: each device has a handler
// of its own (DeviceHub::setBootAnswerHandler()).
// The dispatcher or the controller reply parser calls a slot with the part
// of the report that belongs to the answer, whichever device it came from:
// a slot is never cleared after a call, so the last assignment hears every
// later answer of its kind, of any device, until it is replaced. Calls go
// through callSlot(), which keeps the closure alive while it runs even if
// it replaces itself.
struct HIDHandlerSlots {
    using Bytes = QByteArray;

    // Filled by device answers (a receiver's or adapter's link answer has
    // none: it goes to that device's own handler,
    // DeviceHub::identifyAnswers()).
    std::function<void(Bytes)> handlerPavlinReadVerison;
    std::function<void(Bytes)> handlerPavlinReceiverVerisonInfo;
    std::function<void(int)> handlerVexleycustomGETWORKMODE;
    std::function<void()> handlerErrorInfoReback;
    std::function<void(Bytes)> handlerPavlinReadConfig;
    std::function<void()> handlerPavlinWriteConfig;
    std::function<void()> handlerPavlinChangeKeyComplete;
    std::function<void()> handlerPavlinWriteMacroComplete;
    std::function<void()> handlerPavlinERASEComplete;
    std::function<void()> handlerPavlinWriteFlashComplete;
    std::function<void()> handlerPavlinWriteProfileNameComplete;
    std::function<void(Bytes)> handlerPavlinReadFlashComplete;
    std::function<void()> handlerPavlinWRITE_CUSTOM_COLORComplete;
    std::function<void()> handlerPavlinWRITE_RESERVE2Complete;
    // The acknowledgement of a light write (0xA6).
    std::function<void()> handlerPavlinWriteLedDataComplete;
    std::function<void()> handlerPavlinERASE_CUSTOM_COLOR_4KComplete;
    std::function<void(Bytes)> handlerPavlinReadCustomColorComplete;
    // A Pavlin keyboard's error reply (status 4), the whole report.
    std::function<void(Bytes)> handlerPavlinErrorReply;
    std::function<void()> handlerGamepadLundenHidReportComplete;
    std::function<void()> handlerGamepadLundenReadSlotDataComplete;
    std::function<void(Bytes)> handlerGamepadLundenReadConfig;
    std::function<void()> handlerGamepadLundenWriteConfig;
    std::function<void(Bytes)> handlerGamepadCorvatGetColorType;
    std::function<void()> handlerCustomSetRGBThemeColorCmd;
    // Key-and-stick answers for the key view on screen (the identification
    // hears its own device's, DeviceHub::identifyAnswers()).
    std::function<void(Bytes)> handlerKeyViewKeyAndJoy;
    std::function<void()> handlerCustomSaveDataCmd;
    std::function<void()> handlerGamepadLundenWriteMacroComplete;
    std::function<void()> handlerGamepadLundenERASEComplete;
    std::function<void(Bytes)> handlerGamepadLundenReadMacroComplete;
    std::function<void()> handlerGamepadLundenBindMacro;
    std::function<void()> handlerGamepadLundenDeleteMacro;

    // Not filled by answers.
    std::function<void(bool)> handlerUSBConnect;
    std::function<void()> handlerFirmSetting;
    std::function<void(Bytes)> handlerGetStatus;
    std::function<void(bool)> handlerGetValue;
    std::function<void(int)> handlerGetVoice;
    std::function<void(QString)> handlerFirmVersion;
};

// Calls `slot` when it is set. The closure is copied first so that an
// assignment to the slot during the call cannot free the running closure.
// True when a closure was called.
template <typename Sig, typename... Args>
bool callSlot(const std::function<Sig> &slot, Args &&...args)
{
    if (!slot)
        return false;
    auto keep = slot;
    keep(std::forward<Args>(args)...);
    return true;
}

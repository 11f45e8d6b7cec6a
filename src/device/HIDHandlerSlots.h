#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

// One optional completion per kind of device answer. A requester fills the
// slot before it sends; the dispatcher or the controller reply parser calls
// it with the part of the report that belongs to the answer. Slots are never
// cleared after a call: the last assignment answers every later answer of
// its kind until it is replaced. Calls go through callSlot(), which keeps
// the closure alive while it runs even if it replaces itself.
struct HIDHandlerSlots {
    using Bytes = QByteArray;

    // Filled by device answers.
    std::function<void(bool)> handlerUSBAdatarConnect;
    std::function<void(int)> handlerTamskAdatarConnect;
    std::function<void(bool)> handlerNorrowUSBAdatarConnect;
    std::function<void(bool)> handlerUSBVexleyAdatarConnect;
    std::function<void(Bytes)> handlerPavlinReadVerison;
    std::function<void(Bytes)> handlerPavlinReceiverVerisonInfo;
    std::function<void(Bytes)> handlerVexleyVerisonInfo;
    std::function<void(int)> handlerVexleycustomGETWORKMODE;
    std::function<void(Bytes)> handlerCustomReadFlashCmd;
    std::function<void()> handlerErrorInfoReback;
    std::function<void(Bytes)> handlerPavlinReadConfig;
    std::function<void()> handlerPavlinWriteConfig;
    std::function<void()> handlerPavlinChangeKeyComplete;
    std::function<void()> handlerPavlinWriteMacroComplete;
    std::function<void()> handlerPavlinERASEComplete;
    std::function<void()> handlerPavlinWriteFlashComplete;
    std::function<void(int, quint16, Bytes)> handlerBootCallback;
    std::function<void(Bytes)> handlerBootGAMEPAD_INFOCallback;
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
    std::function<void()> handlerGamepadLundenSetPlatformComplete;
    std::function<void(Bytes)> handlerGamepadLundenReadConfig;
    std::function<void()> handlerGamepadLundenWriteConfig;
    std::function<void(Bytes)> handlerGamepadCorvatGetColorType;
    std::function<void()> handlerCustomSetRGBThemeColorCmd;
    std::function<void(Bytes)> handlerGamepadLundenGetVersion;
    std::function<void(Bytes)> handlerGamepadCorvatBootGetVersion;
    std::function<void(Bytes)> handlerCobbetType;
    // Key-and-stick answers: the connect path's handler (a receiver learns
    // that a controller is linked) and, beside it, the key view on screen.
    // A key view never takes the connect path's slot.
    std::function<void(Bytes)> handlerGamepadLundenKeyAndJoy;
    std::function<void(Bytes)> handlerKeyViewKeyAndJoy;
    std::function<void()> handlerCustomSaveDataCmd;
    std::function<void()> handlerGamepadLundenWriteMacroComplete;
    std::function<void()> handlerGamepadLundenERASEComplete;
    std::function<void(Bytes)> handlerGamepadLundenReadMacroComplete;
    std::function<void()> handlerGamepadLundenBindMacro;
    std::function<void()> handlerGamepadLundenDeleteMacro;
    std::function<void(bool)> handlerLundenReceiverStatusComplete;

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

#pragma once

#include "device/GamepadCustomCommand.h"
#include "device/GamepadEnums.h"

#include <functional>
#include <utility>

// The controller pages' shared state: the platform and slot being edited,
// the selected button, the kind of write waiting for its answer and the
// stick and trigger callbacks of the key-report decoder. One instance,
// created on first use, used on the GUI thread.
//
// The device layer reads currentPlatform (default records, platform
// commands), currentSlot and gamepadWriteType; the controller pages own
// the rest.
class GamepadManager
{
public:
    static GamepadManager &shared();

    // While true the periodic key poll of the function pages sends nothing.
    bool controlNeedStop = false;
    HIDGamepadWriteControlType gamepadWriteType = HIDGamepadWriteControlType::Type_None;
    ConfigSlotState currentSlot = ConfigSlotState::configSlot1;
    GamepadMode currentPlatform = GamepadMode::none;
    GamepadMode lundenRealPlatform = GamepadMode::none;
    // The Corvat controller's edition, as its last edition or version answer
    // on the home page named it; the Corvat pages read it.
    int corvatEditionNumber = 0;
    KeyMap currentKey = KeyMap::K_N;
    std::pair<int, int> trigger{0, 0};
    std::pair<int, int> leftJoy{0, 0};
    std::pair<int, int> rightJoy{0, 0};
    std::function<void(int, int)> handlerLeftJoy;
    std::function<void(int, int)> handlerRightJoy;
    std::function<void(int, int)> handlerTrigger;
    bool isRecordMacro = false;

    bool openGassinKey() const { return _openGassinKey; }
    void setOpenGassinKey(bool open) { _openGassinKey = open; }

private:
    bool _openGassinKey = false;
};

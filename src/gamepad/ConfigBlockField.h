#pragma once

#include <QtGlobal>

// The fields of the field-major controller configuration blocks that
// several controller models share: each model turns a field and a slot into
// the byte offset of that slot's entry in its own block. `all` names the end
// of the block.
enum class ConfigBlockField : quint8 {
    flag,
    crcValue,
    gamepadMode,
    curSlot,
    configFileName,
    rumbleParamsRecord,
    joyParamsRecord,
    triggerParamsRecord,
    joyTriggerSpecialFeature,
    mapKeyRecord,
    macroFun,
    recordMacroFunRecord,
    xinputRumbleParamsRecord,
    sixaxis,
    dynamic,
    hotwheel,
    single,
    all,
};

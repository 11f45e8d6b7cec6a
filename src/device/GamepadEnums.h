#pragma once

#include <QtGlobal>

#include <array>
#include <optional>
#include <utility>

// Button codes. Most are single bits of the controller's 32-bit button
// mask; the last nine are plain numbers for keys that are not bits.
enum class KeyMap : qint64 {
    K_N = 0,
    K_Start = 0x1,
    K_L3 = 0x2,
    K_R3 = 0x4,
    K_Select = 0x8,
    K_X = 0x10,
    K_Y = 0x20,
    K_Right = 0x40,
    K_Left = 0x80,
    K_Down = 0x100,
    K_Up = 0x200,
    K_L1 = 0x400,
    K_R1 = 0x800,
    K_B = 0x1000,
    K_A = 0x2000,
    K_L2 = 0x4000,
    K_R2 = 0x8000,
    K_Turbo = 0x10000,
    K_Home = 0x20000,
    K_BT_CON = 0x40000,
    K_P5 = 0x100000,
    K_ScreenShot = 0x400000,
    K_Turbo_3 = 0x800000,
    K_Turbo_Auto = 0x1000000,
    K_P1 = 0x2000000,
    K_P2 = 0x4000000,
    K_Swap = 0x8000000,
    K_P3 = 0x200000,
    K_P4 = 0x40000000,
    K_Star = 0x10000000,
    K_Share = 123,
    K_Logo = 124,
    K_KeyNull = 227,
    K_tempLeft = 125,
    K_tempRight = 126,
    K_Joy_Left_x = 130,
    K_Joy_Right_x = 131,
    K_Joy_Up_y = 132,
    K_Joy_Down_y = 133,
};

// Host platform of a controller; the code travels in configuration reads
// and in the records' gamepadMode fields.
enum class GamepadMode : quint16 {
    switchMode = 0,
    dinputMode = 1,
    macMode = 2,
    xinputMode = 3,
    xMode_s = 4,
    xMode_w = 5,
    unKnown = 6,
    none = 100,
};

// Positions of the mappable buttons: the index into a slot's 22-entry key
// array. mapKeyMax is the count and has no entry.
enum class GpMapKey : int {
    mapKeyA = 0,
    mapKeyB,
    mapKeyX,
    mapKeyY,
    mapKeyL1,
    mapKeyR1,
    mapKeyL2,
    mapKeyR2,
    mapKeyL3,
    mapKeyR3,
    mapKeySelect,
    mapKeyStart,
    mapKeyStar,
    mapKeyHome,
    mapKeyUp,
    mapKeyDn,
    mapKeyLf,
    mapKeyRt,
    mapKeyP1,
    mapKeyP2,
    mapKeyP3,
    mapKeyP4,
    mapKeyMax,
};

enum class ConfigSlotState : int {
    configSlot1 = 0,
    configSlot2,
    configSlot3,
    configSlotMax,
    configSlotScroll,
    configSlotAllLedsBlink,
    configSlotNone,
};

// Every case in declaration order.
const std::array<KeyMap, 39> &allKeyMaps();
const std::array<GamepadMode, 8> &allGamepadModes();
const std::array<GpMapKey, 23> &allGpMapKeys();
const std::array<ConfigSlotState, 7> &allConfigSlotStates();

// The case with the given code, or nothing (negative codes included).
std::optional<KeyMap> keyMapFromRaw(qint64 raw);
std::optional<GamepadMode> gamepadModeFromRaw(qint64 raw);
std::optional<GpMapKey> gpMapKeyFromRaw(qint64 raw);
std::optional<ConfigSlotState> configSlotStateFromRaw(qint64 raw);

constexpr qint64 rawValue(KeyMap k) { return std::to_underlying(k); }
constexpr quint16 rawValue(GamepadMode m) { return std::to_underlying(m); }
constexpr int rawValue(GpMapKey k) { return std::to_underlying(k); }
constexpr int rawValue(ConfigSlotState s) { return std::to_underlying(s); }

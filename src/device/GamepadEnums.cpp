#include "device/GamepadEnums.h"

#include "device/EnumCases.h"

const std::array<KeyMap, 39> &allKeyMaps()
{
    using K = KeyMap;
    static constexpr std::array<KeyMap, 39> all = {
        K::K_N, K::K_Start, K::K_L3, K::K_R3, K::K_Select, K::K_X, K::K_Y, K::K_Right,
        K::K_Left, K::K_Down, K::K_Up, K::K_L1, K::K_R1, K::K_B, K::K_A, K::K_L2,
        K::K_R2, K::K_Turbo, K::K_Home, K::K_BT_CON, K::K_P5, K::K_ScreenShot, K::K_Turbo_3,
        K::K_Turbo_Auto, K::K_P1, K::K_P2, K::K_Swap, K::K_P3, K::K_P4, K::K_Star,
        K::K_Share, K::K_Logo, K::K_KeyNull, K::K_tempLeft, K::K_tempRight,
        K::K_Joy_Left_x, K::K_Joy_Right_x, K::K_Joy_Up_y, K::K_Joy_Down_y,
    };
    return all;
}

const std::array<GamepadMode, 8> &allGamepadModes()
{
    using M = GamepadMode;
    static constexpr std::array<GamepadMode, 8> all = {
        M::switchMode, M::dinputMode, M::macMode, M::xinputMode,
        M::xMode_s, M::xMode_w, M::unKnown, M::none,
    };
    return all;
}

const std::array<GpMapKey, 23> &allGpMapKeys()
{
    static const std::array<GpMapKey, 23> all = [] {
        std::array<GpMapKey, 23> keys{};
        for (int i = 0; i < 23; ++i)
            keys[i] = GpMapKey(i);
        return keys;
    }();
    return all;
}

const std::array<ConfigSlotState, 7> &allConfigSlotStates()
{
    static const std::array<ConfigSlotState, 7> all = [] {
        std::array<ConfigSlotState, 7> states{};
        for (int i = 0; i < 7; ++i)
            states[i] = ConfigSlotState(i);
        return states;
    }();
    return all;
}

std::optional<KeyMap> keyMapFromRaw(qint64 raw) { return enumFromRaw(allKeyMaps(), raw); }
std::optional<GamepadMode> gamepadModeFromRaw(qint64 raw) { return enumFromRaw(allGamepadModes(), raw); }
std::optional<GpMapKey> gpMapKeyFromRaw(qint64 raw) { return enumFromRaw(allGpMapKeys(), raw); }
std::optional<ConfigSlotState> configSlotStateFromRaw(qint64 raw) { return enumFromRaw(allConfigSlotStates(), raw); }

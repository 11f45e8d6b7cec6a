#pragma once

#include <QtGlobal>

#include <array>
#include <optional>
#include <utility>

// Controller command codes: the 16-bit value of a GamepadHeader's `cmd`.
// Replies carry customRspOkCmd / customRspErrorCmd with the answered code in
// `cmdParams`. customNoneCmd marks "no command pending".
enum class GamepadCustomCommand : quint16 {
    customWriteDataCmd = 0x0001,
    customReadDataCmd = 0x0002,
    customReadKeysAndJoyCmd = 0x0003,
    customRspOkCmd = 0x0004,
    customRspErrorCmd = 0x0005,
    customSaveDataCmd = 0x0006,
    customHidReportDataSwitchCmd = 0x0007,
    customSetRumbleAmpCmd = 0x0008,
    customGetLinkeyCmd = 0x0009,
    customSetGamepadModeCmd = 0x000A,
    customReadFlashCmd = 0x000B,
    customEnterBootCmd = 0x000C,
    customReadSlotDataCmd = 0x000D,
    customPowerOffCmd = 0x000E,
    customSetClassicConnectStateCmd = 0x000F,
    customSetHostPlatformCmd = 0x0010,
    customSetConfigStateCmd = 0x0011,
    customRspActConfigCmd = 0x0012,
    customDataUpdatedCmd = 0x0013,
    customSetConfigPlatformCmd = 0x0014,
    customSetSlotIndexCmd = 0x0015,
    CUSTOM_ADVANCE_CONFIG_ENABLE_CMD = 0x0016,
    customSetRGBThemeColorCmd = 0x0040,
    customGetRGBThemeColorCmd = 0x0041,
    customSetBleHidReportSwitchCmd = 0x0050,
    customGetVersionCmd = 0x0100,
    customGetDevicePid = 0x0101,
    customReadRecordMacroData = 0x0102,
    customWriteRecordMacroData = 0x0103,
    customEraseRecordMacroData = 0x0104,
    customGETWORKMODE = 0x0105,
    CUSTOM_STOP_USB_ERROR_TIMER = 0x0106,
    CUSTOM_USB_IDENTIFY_SUC = 0x0110,
    customVostConfig = 0x0120,
    customVostReadGamepadConfig = 0x0121,
    customFactoryReset = 0x0125,
    customNoneCmd = 0x0126,
};

// Every command in declaration order.
const std::array<GamepadCustomCommand, 37> &allGamepadCustomCommands();
// The command with this code, or nothing.
std::optional<GamepadCustomCommand> gamepadCustomCommandFromRaw(qint64 raw);
constexpr quint16 rawValue(GamepadCustomCommand c) { return std::to_underlying(c); }

// The kind of controller write waiting for its answer.
enum class HIDGamepadWriteControlType {
    Type_None,
    Type_changeKey,
    Type_changeConfigName,
    Type_readConfig,
    Type_WriteConfig,
    Type_Macro,
    Type_Volume,
    Type_Light,
    Type_DeleteMacro,
    Type_BindMacro,
};

#pragma once

#include <QtGlobal>

#include <array>
#include <optional>
#include <utility>

// The keyboard command set: the command byte of a keyboard packet header.
// The accessory commands 0x10-0x19 and the settings commands 0x20-0x22
// belong to the keyboard core, which adds them here with their names.
enum class PavlinCmd : quint8 {
    KEYBOARD_WRITE_DATA_CMD = 0x01,
    KEYBOARD_READ_DATA_CMD = 0x02,
    KEYBOARD_RSP_OK_CMD = 0x03,
    KEYBOARD_RSP_ERROR_CMD = 0x04,
    KEYBOARD_ERASE_4K_CMD = 0x05,
    KEYBOARD_WRITE_FLASH_CMD = 0x06,
    KEYBOARD_READ_FLASH_CMD = 0x07,
    KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD = 0x08,
    KEYBOARD_TALLOWIN_KEY_REPORT_CMD = 0x09,
    KEYBOARD_RF_READ_KB_CONFIG_CMD = 0x0A,
    KEYBOARD_VOST_CONFIG_CMD = 0x0B,
    KEYBOARD_FIRMWARE_INFO_CMD = 0x0C,
    KEYBOARD_ERASE_CUSTOM_COLOR_4K_CMD = 0x0D,
    KEYBOARD_WRITE_CUSTOM_COLOR_CMD = 0x0E,
    KEYBOARD_READ_CUSTOM_COLOR_CMD = 0x0F,
    KEYBOARD_WRITE_KEYSCODE_DATA_CMD = 0xA0,
    KEYBOARD_WRITE_MKEY_DATA_CMD = 0xA1,
    KEYBOARD_WRITE_MOUSE_DATA_CMD = 0xA2,
    KEYBOARD_WRITE_MACRO_DATA_CMD = 0xA3,
    KEYBOARD_WRITE_PROFILENAME_DATA_CMD = 0xA4,
    KEYBOARD_WRITE_VOLUME_DATA_CMD = 0xA5,
    KEYBOARD_WRITE_LED_DATA_CMD = 0xA6,
    KEYBOARD_WRITE_CONFIG_DATA_CMD = 0xA7,
    KEYBOARD_WRITE_RESERVE2_DATA_CMD = 0xA8,
    KEYBOARD_WRITE_RESERVE3_DATA_CMD = 0xA9,
    KEYBOARD_WRITE_RESERVE4_DATA_CMD = 0xAA,
    KEYBOARD_NONE_CMD = 0xAB,
};

// The commands above in declaration order.
inline constexpr std::array<PavlinCmd, 27> knownPavlinCmds = {
    PavlinCmd::KEYBOARD_WRITE_DATA_CMD, PavlinCmd::KEYBOARD_READ_DATA_CMD,
    PavlinCmd::KEYBOARD_RSP_OK_CMD, PavlinCmd::KEYBOARD_RSP_ERROR_CMD,
    PavlinCmd::KEYBOARD_ERASE_4K_CMD, PavlinCmd::KEYBOARD_WRITE_FLASH_CMD,
    PavlinCmd::KEYBOARD_READ_FLASH_CMD, PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_ENABLE_CMD,
    PavlinCmd::KEYBOARD_TALLOWIN_KEY_REPORT_CMD, PavlinCmd::KEYBOARD_RF_READ_KB_CONFIG_CMD,
    PavlinCmd::KEYBOARD_VOST_CONFIG_CMD, PavlinCmd::KEYBOARD_FIRMWARE_INFO_CMD,
    PavlinCmd::KEYBOARD_ERASE_CUSTOM_COLOR_4K_CMD, PavlinCmd::KEYBOARD_WRITE_CUSTOM_COLOR_CMD,
    PavlinCmd::KEYBOARD_READ_CUSTOM_COLOR_CMD, PavlinCmd::KEYBOARD_WRITE_KEYSCODE_DATA_CMD,
    PavlinCmd::KEYBOARD_WRITE_MKEY_DATA_CMD, PavlinCmd::KEYBOARD_WRITE_MOUSE_DATA_CMD,
    PavlinCmd::KEYBOARD_WRITE_MACRO_DATA_CMD, PavlinCmd::KEYBOARD_WRITE_PROFILENAME_DATA_CMD,
    PavlinCmd::KEYBOARD_WRITE_VOLUME_DATA_CMD, PavlinCmd::KEYBOARD_WRITE_LED_DATA_CMD,
    PavlinCmd::KEYBOARD_WRITE_CONFIG_DATA_CMD, PavlinCmd::KEYBOARD_WRITE_RESERVE2_DATA_CMD,
    PavlinCmd::KEYBOARD_WRITE_RESERVE3_DATA_CMD, PavlinCmd::KEYBOARD_WRITE_RESERVE4_DATA_CMD,
    PavlinCmd::KEYBOARD_NONE_CMD,
};

// The command with this byte, or nothing for a byte no command has.
std::optional<PavlinCmd> pavlinCmdFromRaw(qint64 raw);

// The legacy keyboard command set of KBDevice. Only its second case is used
// (the initial command kind of KData); the first is a placeholder name for
// the output-report command of the legacy object, which is never created.
enum class Cmd : quint8 {
    CMD_Output_ReportID = 0,
    CMD_Input_ReportID = 1,
};

#include "device/GamepadCustomCommand.h"

#include "device/EnumCases.h"

const std::array<GamepadCustomCommand, 37> &allGamepadCustomCommands()
{
    using C = GamepadCustomCommand;
    static constexpr std::array<GamepadCustomCommand, 37> all = {
        C::customWriteDataCmd, C::customReadDataCmd, C::customReadKeysAndJoyCmd,
        C::customRspOkCmd, C::customRspErrorCmd, C::customSaveDataCmd,
        C::customHidReportDataSwitchCmd, C::customSetRumbleAmpCmd, C::customGetLinkeyCmd,
        C::customSetGamepadModeCmd, C::customReadFlashCmd, C::customEnterBootCmd,
        C::customReadSlotDataCmd, C::customPowerOffCmd, C::customSetClassicConnectStateCmd,
        C::customSetHostPlatformCmd, C::customSetConfigStateCmd, C::customRspActConfigCmd,
        C::customDataUpdatedCmd, C::customSetConfigPlatformCmd, C::customSetSlotIndexCmd,
        C::CUSTOM_ADVANCE_CONFIG_ENABLE_CMD, C::customSetRGBThemeColorCmd, C::customGetRGBThemeColorCmd,
        C::customSetBleHidReportSwitchCmd, C::customGetVersionCmd, C::customGetDevicePid,
        C::customReadRecordMacroData, C::customWriteRecordMacroData, C::customEraseRecordMacroData,
        C::customGETWORKMODE, C::CUSTOM_STOP_USB_ERROR_TIMER, C::CUSTOM_USB_IDENTIFY_SUC,
        C::customVostConfig, C::customVostReadGamepadConfig, C::customFactoryReset,
        C::customNoneCmd,
    };
    return all;
}

std::optional<GamepadCustomCommand> gamepadCustomCommandFromRaw(qint64 raw)
{
    return enumFromRaw(allGamepadCustomCommands(), raw);
}

#include "gamepad/GamepadKeyReporting.h"

#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "device/KeyReportingSwitch.h"
#include "gamepad/KSaveGamepadData.h"
#include "platform/Logging.h"

bool sendKeyReportingSwitch(bool stop)
{
    return writeKeyReportingSwitch(stop, DeviceHub::shared(), KSaveGamepadData::shared().connectType);
}

namespace GamepadKeyReporting {

void setKeyReportingState(bool open, const QString &source)
{
    GamepadManager &gm = GamepadManager::shared();
    debugLog() << QStringLiteral("setKeyReportingState: %1, 来源: %2").arg(open ? "true" : "false", source);
    debugLog() << QStringLiteral("openGassinKey 被修改: %1 -> %2")
                      .arg(gm.openGassinKey() ? "true" : "false", open ? "true" : "false");
    gm.setOpenGassinKey(open);
}

} // namespace GamepadKeyReporting

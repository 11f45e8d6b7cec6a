#include "gamepad/GamepadKeyReporting.h"

#include "gamepad/KSaveGamepadData.h"

#include "device/GamepadManager.h"
#include "device/HIDManager.h"
#include "device/KeyReportingSwitch.h"
#include "platform/Logging.h"

namespace GamepadKeyReporting {

void setKeyReportingState(bool open, const QString &source)
{
    GamepadManager &gm = GamepadManager::shared();
    debugLog() << QStringLiteral("setKeyReportingState: %1, 来源: %2").arg(open ? "true" : "false", source);
    debugLog() << QStringLiteral("openGassinKey 被修改: %1 -> %2")
                      .arg(gm.openGassinKey() ? "true" : "false", open ? "true" : "false");
    gm.setOpenGassinKey(open);
}

void applicationActiveChanged(bool active, HIDManager *hub)
{
    HIDManager *h = hub ? hub : HIDManager::shared();
    if (!h)
        return;
    sendKeyReportingSwitch(!active, h, KSaveGamepadData::shared().connectType);
}

} // namespace GamepadKeyReporting

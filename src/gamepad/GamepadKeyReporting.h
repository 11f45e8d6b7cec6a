#pragma once

#include <QString>

// Live key reporting of the connected controller.
namespace GamepadKeyReporting {

// Whether the SGassin function page polls the key state: logs who switched
// it ("setKeyReportingState: true, 来源: <source>") and sets openGassinKey
// of GamepadManager.
void setKeyReportingState(bool open, const QString &source);

} // namespace GamepadKeyReporting

#pragma once

#include <QString>

class HIDManager;

// Live key reporting of the connected controller.
namespace GamepadKeyReporting {

// Whether the SGassin function page polls the key state: logs who switched
// it ("setKeyReportingState: true, 来源: <source>") and sets openGassinKey
// of GamepadManager.
void setKeyReportingState(bool open, const QString &source);

// The application came to the front (true) or left it (false): switches the
// connected device's live key reporting on or off, over the link the store
// records for the controller.
void applicationActiveChanged(bool active, HIDManager *hub = nullptr);

} // namespace GamepadKeyReporting

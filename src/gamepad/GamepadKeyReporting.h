#pragma once

#include <QString>

// Switches live key reporting of the connected device on (stop = false) or
// off (stop = true). The one switch the shell and every page call: the
// connected kind picks the protocol and how the controller is attached
// (KSaveGamepadData::connectType) picks the on value. Reports are on while
// the program's window is active and a page wants them, off otherwise.
// True when a report was written.
bool sendKeyReportingSwitch(bool stop);

// Live key reporting of the connected controller.
namespace GamepadKeyReporting {

// Whether the SGassin function page polls the key state: logs who switched
// it ("setKeyReportingState: true, 来源: <source>") and sets openGassinKey
// of GamepadManager.
void setKeyReportingState(bool open, const QString &source);

} // namespace GamepadKeyReporting

#pragma once

#include "device/DeviceType.h"
#include "device/KeyReportingSwitch.h"

#include <QString>

#include <functional>
#include <memory>

class GamepadDevice;
class QObject;

// Switches live key reporting of the connected device on (stop = false) or
// off (stop = true). The one switch the shell and every page call: the
// connected kind picks the protocol and how the controller is attached
// (KSaveGamepadData::connectType) picks the on value. Reports are on while
// the program's window is active and a page wants them, off otherwise.
// True when a report was written.
bool sendKeyReportingSwitch(bool stop);

// The same switch as one of the connected controller's requests: it takes
// its turn in the controller's line (ControllerWriteSession::line()),
// behind the writes out, and lets it go once written (the controller
// object awaits its answer); `done` (while `context` lives) hears whether
// it was written. A device that is no controller is switched at once.
void switchKeyReportingInTurn(bool stop, QObject *context, std::function<void(bool written)> done = {});
// The same for the controller `device`, asked of when the step that wants
// it happens: framed for that controller (its kind, how it is attached) and
// written to it in its turn in its own line, whatever card is shown by then.
// Once that controller has gone (or it is no controller) nothing is sent
// and `done` hears false.
void switchKeyReportingInTurn(bool stop, const std::shared_ptr<GamepadDevice> &device, QObject *context,
                              std::function<void(bool written)> done = {});

// The switch framed as `frame` (a family's own switch, whatever kind the
// hub files the controller under), written to `device` in its turn in its
// line as above; once that controller has gone nothing is sent and `done`
// hears false.
void writeKeyReportingFrameInTurn(const std::shared_ptr<GamepadDevice> &device, KeyReportingFrame frame,
                                  QObject *context, std::function<void(bool written)> done = {});

// How `device` is attached, as its carousel entry says (the shell's
// setting, which follows the card shown, when it has no entry).
ConnectionType controllerConnectionOf(const GamepadDevice &device);

// Live key reporting of the connected controller.
namespace GamepadKeyReporting {

// Whether the SGassin function page polls the key state: logs who switched
// it ("setKeyReportingState: true, 来源: <source>") and sets openGassinKey
// of GamepadManager.
void setKeyReportingState(bool open, const QString &source);

} // namespace GamepadKeyReporting

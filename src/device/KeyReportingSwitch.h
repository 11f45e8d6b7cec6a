#pragma once

#include "device/DeviceType.h"

#include <functional>

class DeviceHub;

// Live key reporting: which reports switch it, for the connected device kind.
//
// The shell and the pages call the one switch, sendKeyReportingSwitch(stop)
// (gamepad/GamepadKeyReporting.h), which reads how the controller is
// attached itself. This is its writer: stop = true switches reporting off,
// false on. On the controllers the command parameter carries the state:
// 0 is off; 1 (wired) or 0xAA01 (a wireless Lunden or Gassin) is on. Nothing
// is sent for other kinds or without the device object. Controller variants
// arm the pending request, so their answer, resend and give-up are the
// controller object's. True when a report was written.
// A keyboard's switch (the SNorrow's, the Pavlin's) goes through the
// keyboard writer the shell installs: its family's own switch, one of that
// keyboard's requests in its turn on the keyboard's line (true when asked
// of the keyboard shown); without one it is written at once.
bool writeKeyReportingSwitch(bool stop, DeviceHub *hub, ConnectionType controllerConnection);

// How a keyboard's key reports are switched, for the keyboard the hub
// addresses as the switch is asked and its kind: installed as the families
// attach to the hub (ModelRegistry::installKeyboardKeyReportingWriter);
// none: written at once.
using KeyboardKeyReportingWriter = std::function<bool(bool stop, DeviceHub *hub, DeviceType kind)>;
void setKeyboardKeyReportingWriter(KeyboardKeyReportingWriter writer);

// The command parameter and payload byte of the controllers' switch.
struct KeyReportingFrame {
    quint16 param = 0;
    quint8 data = 0;
};
KeyReportingFrame controllerKeyReportingFrame(bool stop, DeviceType kind, ConnectionType controllerConnection);

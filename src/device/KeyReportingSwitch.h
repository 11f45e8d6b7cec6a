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
// A Pavlin keyboard's switch goes through the writer its family installs
// (one of the keyboard's requests, in its turn on that keyboard; true when
// asked of the keyboard shown), else it is written at once.
bool writeKeyReportingSwitch(bool stop, DeviceHub *hub, ConnectionType controllerConnection);

// How a Pavlin keyboard's key reports are switched: installed by its
// family as it attaches to the hub; none: written at once.
using PavlinKeyReportingWriter = std::function<bool(bool stop, DeviceHub *hub)>;
void setPavlinKeyReportingWriter(PavlinKeyReportingWriter writer);

// The command parameter and payload byte of the controllers' switch.
struct KeyReportingFrame {
    quint16 param = 0;
    quint8 data = 0;
};
KeyReportingFrame controllerKeyReportingFrame(bool stop, DeviceType kind, ConnectionType controllerConnection);

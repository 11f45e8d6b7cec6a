#pragma once

#include "device/DeviceType.h"

class HIDManager;

// Switches live key reporting of the connected controller or keyboard on
// (stop = false) or off (stop = true); the current device kind picks the
// protocol. `controllerConnection` is how the controller is attached (the
// controller core's connect type): a wireless Lunden or Gassin takes the
// start parameter 0xAA01. Nothing is sent for other kinds or without the
// device object. Controller variants arm the pending request, so their
// answer, resend and give-up are the controller object's.
void sendKeyReportingSwitch(bool stop, HIDManager *hub,
                            ConnectionType controllerConnection = ConnectionType::usb);

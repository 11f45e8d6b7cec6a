// The Orlet family's emulators for the developer launcher and the tests.

#include "models/orlet/emulator/EmulatedOrlet.h"

#include "emulator/DeviceEmulators.h"

namespace {

const bool registeredOrletEmulators = [] {
    DeviceEmulators::add(QStringLiteral("orlet"), QStringLiteral("Orlet controller (D-input)"), [] {
        return std::make_unique<EmulatedOrlet>(DeviceEmulators::makerDevice(0x3019, QStringLiteral("Kestrune Orlet")),
                                               false);
    });
    DeviceEmulators::add(QStringLiteral("orlet-joystick"), QStringLiteral("Orlet joystick"), [] {
        HidDeviceInfo info = DeviceEmulators::makerDevice(0x3021, QStringLiteral("Kestrune Orlet Joystick"));
        info.reportSize = 20;
        return std::make_unique<EmulatedOrletJoystick>(info, false);
    });
    return true;
}();

} // namespace

// The Orlet family's emulators for the developer launcher and the tests.

#include "models/orlet/emulator/EmulatedOrlet.h"

#include "emulator/DeviceEmulators.h"
#include "platform/AppConfig.h"

namespace {

// Initialising this constant runs the lambda, which registers the three emulators during static
// initialisation. add() gets functions that build a device, so the registration code itself builds
// none.
const bool registeredOrletEmulators = [] {
    DeviceEmulators::add(QStringLiteral("orlet"), QStringLiteral("Orlet controller (D-input)"), [] {
        return std::make_unique<EmulatedOrlet>(DeviceEmulators::makerDevice(0x3019, QStringLiteral("Kestrune Orlet")),
                                               false);
    });
    DeviceEmulators::add(QStringLiteral("orlet-switch"), QStringLiteral("Orlet controller (Switch mode)"), [] {
        // This one carries product id 0x2019 on the bus, while the controller's own 0x3019 goes
        // into bootPid.
        HidDeviceInfo info = DeviceEmulators::makerDevice(0x2019, QStringLiteral("Kestrune Orlet"));
        info.vendorId = AppConfig::nintendoVendorId;
        auto controller = std::make_unique<EmulatedOrlet>(info, false);
        // Outside D-input mode it names itself in its console-style answer.
        controller->bootPid = controller->productId;
        return controller;
    });
    DeviceEmulators::add(QStringLiteral("orlet-joystick"), QStringLiteral("Orlet joystick"), [] {
        HidDeviceInfo info = DeviceEmulators::makerDevice(0x3021, QStringLiteral("Kestrune Orlet Joystick"));
        // Matches the 20 bytes to which the joystick's ack() pads or cuts its answers.
        info.reportSize = 20;
        return std::make_unique<EmulatedOrletJoystick>(info, false);
    });
    return true;
}();

} // namespace

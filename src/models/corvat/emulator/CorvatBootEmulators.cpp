// The Corvat devices' firmware-update emulators for the developer launcher
// and the tests.

#include "models/corvat/emulator/EmulatedCorvatBootloader.h"

#include "emulator/DeviceEmulators.h"

namespace {

const bool registeredCorvatBootEmulators = [] {
    using Kind = EmulatedCorvatBootloader::Kind;
    DeviceEmulators::add(QStringLiteral("corvat-boot"), QStringLiteral("Corvat controller in its bootloader"), [] {
        auto d = std::make_unique<EmulatedCorvatBootloader>(
            DeviceEmulators::makerDevice(0x3208, QStringLiteral("Kestrune Corvat Boot")), Kind::Boot);
        d->answerPid = 0x6012;
        return d;
    });
    DeviceEmulators::add(QStringLiteral("corvat-update"), QStringLiteral("Corvat controller taking a firmware update"),
                         [] {
                             return std::make_unique<EmulatedCorvatBootloader>(
                                 DeviceEmulators::makerDevice(
                                     0x310B, QStringLiteral("Kestrune Corvat Wireless Controller for PC")),
                                 Kind::Controller);
                         });
    DeviceEmulators::add(QStringLiteral("corvat-update-adapter"),
                         QStringLiteral("Corvat controller behind its wireless adapter taking a firmware update"), [] {
                             auto d = std::make_unique<EmulatedCorvatBootloader>(
                                 DeviceEmulators::makerDevice(
                                     0x310B, QStringLiteral("Kestrune Corvat Wireless Controller for PC")),
                                 Kind::Controller);
                             d->behindAdapter = true;
                             // The adapter reports its controller present.
                             d->controllerLinked = true;
                             return d;
                         });
    DeviceEmulators::add(QStringLiteral("corvat-receiver-update"),
                         QStringLiteral("Corvat receiver taking a firmware update"), [] {
                             return std::make_unique<EmulatedCorvatBootloader>(
                                 DeviceEmulators::makerDevice(
                                     0x310B, QStringLiteral("Kestrune Corvat Wireless Controller for PC")),
                                 Kind::Receiver);
                         });
    return true;
}();

} // namespace

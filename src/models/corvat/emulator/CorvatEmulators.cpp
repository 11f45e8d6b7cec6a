// The Corvat family's emulators for the developer launcher and the tests.

#include "models/corvat/emulator/EmulatedCorvat.h"

#include "emulator/DeviceEmulators.h"

namespace {

const bool registeredCorvatEmulators = [] {
    DeviceEmulators::add(QStringLiteral("corvat"), QStringLiteral("Corvat controller on USB"), [] {
        auto d = std::make_unique<EmulatedCorvat>(
            DeviceEmulators::makerDevice(0x310B, QStringLiteral("Kestrune Corvat Wireless Controller for PC")));
        d->answerPid = 0x6012;
        d->edition = 1;
        return d;
    });
    return true;
}();

} // namespace

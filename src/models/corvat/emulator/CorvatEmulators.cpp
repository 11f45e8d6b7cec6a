// The Corvat family's emulators for the developer launcher and the tests.

#include "models/corvat/emulator/EmulatedCorvat.h"

#include "emulator/DeviceEmulators.h"

namespace {

// The standard controller and the two variants ("m" answers edition 2,
// "x" edition 3), each as its own launcher entry.
std::unique_ptr<EmulatedDevice> corvat(quint8 edition)
{
    auto d = std::make_unique<EmulatedCorvat>(
        DeviceEmulators::makerDevice(0x310B, QStringLiteral("Kestrune Corvat Wireless Controller for PC")));
    d->answerPid = 0x6012;
    d->edition = edition;
    return d;
}

const bool registeredCorvatEmulators = [] {
    DeviceEmulators::add(QStringLiteral("corvat"), QStringLiteral("Corvat controller on USB"), [] { return corvat(1); });
    DeviceEmulators::add(QStringLiteral("corvat-m"), QStringLiteral("Corvat controller, variant m (edition 2), on USB"),
                         [] { return corvat(2); });
    DeviceEmulators::add(QStringLiteral("corvat-x"), QStringLiteral("Corvat controller, variant x (edition 3), on USB"),
                         [] { return corvat(3); });
    return true;
}();

} // namespace

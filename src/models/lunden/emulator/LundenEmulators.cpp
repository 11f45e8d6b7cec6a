// The Lunden family's emulators for the developer launcher and the tests.

#include "models/lunden/emulator/EmulatedLunden.h"

#include "emulator/DeviceEmulators.h"

namespace {

const bool registered = [] {
    DeviceEmulators::add(QStringLiteral("lunden"), QStringLiteral("Lunden controller on USB (X-input)"), [] {
        auto d = std::make_unique<EmulatedLunden>(
            DeviceEmulators::makerDevice(0x6009, QStringLiteral("Kestrune Lunden")));
        d->workMode = 5;
        d->edition = 2;
        return d;
    });
    return true;
}();

} // namespace

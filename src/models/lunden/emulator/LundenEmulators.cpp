// The Lunden family's emulators for the developer launcher and the tests.

#include "models/lunden/emulator/EmulatedLunden.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include "emulator/DeviceEmulators.h"

namespace {

// The lambda runs while the program's static objects are initialised, so these names are
// registered without a call from elsewhere; the returned true only gives the constant a value. An
// entry pairs a name and a title with a factory that builds a new emulator on each call.
const bool registeredLundenEmulators = [] {
    using Kind = EmulatedLundenBootloader::Kind;
    DeviceEmulators::add(QStringLiteral("lunden"), QStringLiteral("Lunden controller on USB (X-input)"), [] {
        auto d = std::make_unique<EmulatedLunden>(
            DeviceEmulators::makerDevice(0x6009, QStringLiteral("Kestrune Lunden")));
        d->workMode = 5;
        d->edition = 2;
        return d;
    });
    DeviceEmulators::add(QStringLiteral("lunden-boot"), QStringLiteral("Lunden controller in its bootloader"), [] {
        // It enumerates as a Gassin and names the Lunden's product id.
        auto d = std::make_unique<EmulatedLundenBootloader>(
            DeviceEmulators::makerDevice(0x600F, QStringLiteral("Kestrune Gassin")), Kind::ControllerBoot);
        // The answer carries 0x6009, the id the normal-mode entry above enumerates with, while
        // this device itself enumerates with 0x600F.
        d->answerPid = 0x6009;
        return d;
    });
    DeviceEmulators::add(QStringLiteral("lunden-dock"), QStringLiteral("Lunden charging dock in its bootloader"), [] {
        // The dock is returned directly because it keeps the emulator's default field values.
        return std::make_unique<EmulatedLundenBootloader>(
            DeviceEmulators::makerDevice(0x600D, QStringLiteral("Kestrune Lunden Dock")), Kind::Dock);
    });
    DeviceEmulators::add(QStringLiteral("lunden-receiver"), QStringLiteral("Lunden receiver with a controller linked"), [] {
        auto d = std::make_unique<EmulatedLundenBootloader>(
            DeviceEmulators::makerDevice(0x600A, QStringLiteral("Kestrune Lunden Receiver")), Kind::Receiver);
        d->controllerLinked = true;
        return d;
    });
    DeviceEmulators::add(QStringLiteral("lunden-receiver-boot"), QStringLiteral("Lunden receiver in its bootloader"), [] {
        auto d = std::make_unique<EmulatedLundenBootloader>(
            DeviceEmulators::makerDevice(0x3208, QStringLiteral("Kestrune Lunden Receiver Boot")), Kind::ReceiverBoot);
        // As with the controller's bootloader, the two ids differ: it enumerates with 0x3208 and
        // answers with 0x600A, the normal-mode receiver's id.
        d->answerPid = 0x600A;
        return d;
    });
    return true;
}();

} // namespace

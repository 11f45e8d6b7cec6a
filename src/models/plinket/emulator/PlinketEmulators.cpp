// The Plinket family's emulators for the developer launcher and the tests.

#include "models/plinket/emulator/EmulatedPlinket.h"

#include "emulator/DeviceEmulators.h"

namespace {

// The lambda is called on the spot during static initialisation, so the devices are registered
// without any explicit call. Each entry pairs a key and a label with a factory that builds a fresh
// device.
const bool registeredPlinketEmulators = [] {
    using Kind = EmulatedPlinket::Kind;
    DeviceEmulators::add(QStringLiteral("plinket"), QStringLiteral("Plinket arcade controller"), [] {
        // The product id and the kind are passed separately and have to agree: the kind, not the
        // id, selects the answered id and the receiver's special cases.
        return std::make_unique<EmulatedPlinket>(
            DeviceEmulators::makerDevice(0x600B, QStringLiteral("Kestrune Plinket Controller")), Kind::Controller);
    });
    DeviceEmulators::add(QStringLiteral("plinket-receiver"), QStringLiteral("Plinket receiver"), [] {
        return std::make_unique<EmulatedPlinket>(
            DeviceEmulators::makerDevice(0x600C, QStringLiteral("Kestrune Plinket Receiver")), Kind::Receiver);
    });
    // The two in their bootloader, so that their update branches can be
    // reached by hand.
    DeviceEmulators::add(QStringLiteral("plinket-boot"), QStringLiteral("Plinket arcade controller in its bootloader"), [] {
        auto d = std::make_unique<EmulatedPlinket>(
            DeviceEmulators::makerDevice(0x600B, QStringLiteral("Kestrune Plinket Controller")), Kind::Controller);
        // Starts with an empty flash map, so an update has to erase before it writes. A restart
        // without a version record keeps the version it had.
        d->startInBootloader();
        return d;
    });
    DeviceEmulators::add(QStringLiteral("plinket-receiver-boot"), QStringLiteral("Plinket receiver in its bootloader"),
                         [] {
                             auto d = std::make_unique<EmulatedPlinket>(
                                 DeviceEmulators::makerDevice(0x600C, QStringLiteral("Kestrune Plinket Receiver")),
                                 Kind::Receiver);
                             // On its restart command this one leaves bootloader mode without
                             // leaving the bus, since its kind sets restartMs to -1.
                             d->startInBootloader();
                             return d;
                         });
    return true;
}();

} // namespace

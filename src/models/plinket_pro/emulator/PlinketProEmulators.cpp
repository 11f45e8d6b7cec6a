// The PlinketPro family's emulators for the developer launcher and the tests.

#include "models/plinket_pro/emulator/EmulatedPlinketPro.h"

#include "emulator/DeviceEmulators.h"

namespace {

const bool registeredPlinketProEmulators = [] {
    DeviceEmulators::add(QStringLiteral("plinketpro"), QStringLiteral("PlinketPro arcade controller on USB"), [] {
        return std::make_unique<EmulatedPlinketPro>(
            DeviceEmulators::makerDevice(0x2062, QStringLiteral("Kestrune PlinketPro")));
    });
    // Its receiver (product id 0x2063): the same transport, firmware area and
    // version record, so that the receiver's update branch can be reached.
    DeviceEmulators::add(QStringLiteral("plinketpro-receiver"), QStringLiteral("PlinketPro receiver on USB"), [] {
        return std::make_unique<EmulatedPlinketPro>(
            DeviceEmulators::makerDevice(0x2063, QStringLiteral("Kestrune PlinketPro Receiver")));
    });
    // Its bootloader. The catalogue names 0x2061 as the PlinketPro's boot
    // product id; a choice of ours: the bootloader answers the product-id
    // request (8) with the controller's id 0x2062, whose firmware it takes.
    DeviceEmulators::add(QStringLiteral("plinketpro-boot"), QStringLiteral("PlinketPro bootloader on USB"), [] {
        auto boot = std::make_unique<EmulatedPlinketPro>(
            DeviceEmulators::makerDevice(EmulatedPlinketPro::bootProductId, QStringLiteral("Kestrune PlinketPro Boot")));
        boot->bootLoader = true;
        boot->answeredProductId = 0x2062;
        return boot;
    });
    return true;
}();

} // namespace

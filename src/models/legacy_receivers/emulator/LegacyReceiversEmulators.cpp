// The legacy receivers' emulators for the launcher and the tests.

#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHomeController.h"

namespace {

const bool registeredLegacyReceiversEmulators = [] {
    DeviceEmulators::add(QStringLiteral("corvat-receiver"), QStringLiteral("Corvat receiver"), [] {
        return std::make_unique<EmulatedHomeController>(
            DeviceEmulators::makerDevice(0x6013, QStringLiteral("Kestrune Corvat Receiver")));
    });
    return true;
}();

} // namespace

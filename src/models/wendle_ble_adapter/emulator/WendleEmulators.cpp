// The Wendle adapter's emulator for the developer launcher and the tests.

#include "models/wendle_ble_adapter/emulator/EmulatedWendle.h"

#include "emulator/DeviceEmulators.h"

namespace {

const bool registeredWendleEmulators = [] {
    DeviceEmulators::add(QStringLiteral("wendle"), QStringLiteral("Wendle Bluetooth adapter with its blank save"), [] {
        return std::make_unique<EmulatedWendle>(
            DeviceEmulators::makerDevice(0x9028, QStringLiteral("Kestrune Wendle Adapter")));
    });
    return true;
}();

} // namespace

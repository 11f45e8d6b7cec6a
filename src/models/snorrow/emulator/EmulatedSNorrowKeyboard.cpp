#include "models/snorrow/emulator/EmulatedSNorrowKeyboard.h"

#include "emulator/DeviceEmulators.h"

EmulatedSNorrowKeyboard::EmulatedSNorrowKeyboard(const HidDeviceInfo &info, QObject *parent)
    : EmulatedKeyboard(info, parent)
{
}

void EmulatedSNorrowKeyboard::handleOutputReport(const QByteArray &report)
{
    if (handleFirmwarePacket(report))
        return;
    EmulatedKeyboard::handleOutputReport(report);
}

namespace {

const bool registered = [] {
    // Replaces the built-in stand-in of the same name.
    DeviceEmulators::add(QStringLiteral("norrow-keyboard"), QStringLiteral("Norrow keyboard on USB"), [] {
        return std::make_unique<EmulatedSNorrowKeyboard>(
            DeviceEmulators::makerDevice(0x203A, QStringLiteral("Kestrune Norrow")));
    });
    return true;
}();

} // namespace

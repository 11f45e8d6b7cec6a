// The SGassin family's emulators for the developer launcher and the tests.

#include "models/gassin/emulator/EmulatedGassin.h"
#include "models/gassin/emulator/EmulatedGassinBootloader.h"
#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include "emulator/DeviceEmulators.h"

namespace {

std::unique_ptr<EmulatedGassin> gassin(quint16 pid, int workMode)
{
    auto d = std::make_unique<EmulatedGassin>(DeviceEmulators::makerDevice(pid, QStringLiteral("Kestrune Gassin")));
    d->answerPid = pid;
    d->workMode = workMode;
    return d;
}

const bool registeredGassinEmulators = [] {
    DeviceEmulators::add(QStringLiteral("sgassin"), QStringLiteral("Gassin controller on USB"),
                         [] { return gassin(0x600F, 2); });
    DeviceEmulators::add(QStringLiteral("sgassin-switch"), QStringLiteral("Gassin controller in its Switch work mode"),
                         [] { return gassin(0x600F, 0); });
    DeviceEmulators::add(QStringLiteral("sgassin-boot"), QStringLiteral("Gassin controller in its bootloader"), [] {
        return std::make_unique<EmulatedGassinBootloader>(
            DeviceEmulators::makerDevice(0x3208, QStringLiteral("Kestrune Gassin Boot")));
    });
    DeviceEmulators::add(QStringLiteral("sgassin-receiver-update"),
                         QStringLiteral("Gassin receiver taking a firmware update"), [] {
                             auto d = std::make_unique<EmulatedLundenBootloader>(
                                 DeviceEmulators::makerDevice(0x6011, QStringLiteral("Kestrune Corvat Receiver")),
                                 EmulatedLundenBootloader::Kind::Receiver);
                             d->controllerLinked = true;
                             d->firmware().wordSumCountsTail = false;
                             return d;
                         });
    return true;
}();

} // namespace

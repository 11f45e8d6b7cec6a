/*
 * Builds the emulated devices and registers each under the name by which DeviceEmulators::make()
 * finds it. makeModule() and makeYorren() configure a fresh device per call and hand its ownership
 * to the caller. The kind string picks both the name and the product id of a Yorren, and the two
 * choices must agree.
 */
#include "models/harnel/emulator/HarnelEmulators.h"

#include "models/lunden/emulator/EmulatedLundenBootloader.h"

#include "emulator/DeviceEmulators.h"
#include "emulator/EmulatedHubDevices.h"

namespace HarnelEmulators {

std::unique_ptr<EmulatedReceiver> makeModule(bool bootloader)
{
    // The id the module enumerates with and the one it answers are set apart: the bootloader
    // appears as 0x3208 but answers 0x301B, while the HarnelBlue uses 0x301A for both.
    const HidDeviceInfo info = bootloader ? DeviceEmulators::makerDevice(0x3208, QStringLiteral("Kestrune Harnel Boot"))
                                          : DeviceEmulators::makerDevice(0x301A, QStringLiteral("Kestrune Harnel BT"));
    auto d = std::make_unique<EmulatedReceiver>(info);
    d->setAnswerPid(bootloader ? 0x301B : 0x301A);
    d->setImageCapacity(0x10000);
    // Its controller information names where the identity and version words
    // go (the second image's with bit 31 set).
    d->setGamepadInfo(EmulatedReceiver::gamepadInfo(0x0801401C, 0x08014034, {0x11223344, 0x55667788, 0x99AABBCC}));
    d->setStrict(true);
    return d;
}

quint16 yorrenProductId(const QString &kind)
{
    if (kind == QLatin1String("receiver"))
        return 0x301C;
    if (kind == QLatin1String("wired"))
        return 0x310A;
    // Any other string, not just "wireless", ends here; makeYorren() falls back to the wireless
    // name in the same way.
    return 0x301B;
}

std::unique_ptr<EmulatedLundenBootloader> makeYorren(const QString &kind)
{
    const QString name = kind == QLatin1String("wired")      ? QStringLiteral("Kestrune Dravik Wired Controller")
                         : kind == QLatin1String("receiver") ? QStringLiteral("Kestrune Dravik Receiver")
                                                             : QStringLiteral("Kestrune Dravik Wireless Controller");
    // All three kinds enumerate as 0x310A, so only the name and the answered product id tell them
    // apart.
    auto d = std::make_unique<EmulatedLundenBootloader>(DeviceEmulators::makerDevice(0x310A, name),
                                                        EmulatedLundenBootloader::Kind::ReceiverBoot);
    d->firmware().productId = yorrenProductId(kind);
    d->answerPid = yorrenProductId(kind);
    d->firmware().writeTotalLength = 0;
    // Its version answer as the controllers give it: two bytes, then the
    // version record (1.23, no beta, the product id).
    QByteArray version = QByteArray::fromHex("00007b000000");
    // The id goes low byte first: the receiver's 0x301C is appended as 1C 30, which makes the
    // answer eight bytes long. In the fixed part 0x7B is 123, the version 1.23.
    version.append(char(yorrenProductId(kind) & 0xFF));
    version.append(char(yorrenProductId(kind) >> 8));
    d->firmware().version = version;
    return d;
}

} // namespace HarnelEmulators

namespace {

// The constant exists for its initializer, which runs the registrations during static
// initialization; the value itself carries nothing. No device is built then, only when a
// registered lambda is called.
const bool registeredHarnelEmulators = [] {
    DeviceEmulators::add(QStringLiteral("harnel-blue"), QStringLiteral("HarnelBlue Bluetooth module"),
                         [] { return HarnelEmulators::makeModule(false); });
    DeviceEmulators::add(QStringLiteral("harnel-boot"), QStringLiteral("Wireless Harnel in its bootloader"),
                         [] { return HarnelEmulators::makeModule(true); });
    DeviceEmulators::add(QStringLiteral("yorren"), QStringLiteral("Harnel Yorren wireless controller"),
                         [] { return HarnelEmulators::makeYorren(QStringLiteral("wireless")); });
    DeviceEmulators::add(QStringLiteral("yorren-wired"), QStringLiteral("Harnel Yorren wired controller"),
                         [] { return HarnelEmulators::makeYorren(QStringLiteral("wired")); });
    DeviceEmulators::add(QStringLiteral("yorren-receiver"), QStringLiteral("Harnel Yorren receiver"),
                         [] { return HarnelEmulators::makeYorren(QStringLiteral("receiver")); });
    return true;
}();

} // namespace

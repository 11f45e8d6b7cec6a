/*
 * Puts a dongle in front of the emulated mouse by filtering application commands before the base
 * class handles them. The version query is answered here, the restart is passed to the base, and
 * the rest is passed on only while the mouse is linked. Bootloader commands don't come through
 * this filter, because the base sends them to its own handler.
 */
#include "models/quessa_mouse/emulator/EmulatedQuessaDongle.h"

#include "emulator/DeviceEmulators.h"

namespace {

HidDeviceInfo quessaDongleInfo(bool boot)
{
    HidDeviceInfo info = DeviceEmulators::makerDevice(
        boot ? EmulatedQuessaDongle::bootProductId : EmulatedQuessaDongle::appProductId,
        boot ? QStringLiteral("Kestrune Quessa Mouse Receiver Boot") : QStringLiteral("Kestrune Quessa Mouse Receiver"));
    // Feature reports only, in both modes.
    info.reportSize = 0;
    return info;
}

} // namespace

// The base restarts with the two identities given here, so the dongle comes back under its own
// product ids.
EmulatedQuessaDongle::EmulatedQuessaDongle(bool inBootloader, QObject *parent)
    : EmulatedQuessaMouse(quessaDongleInfo(false), quessaDongleInfo(true), inBootloader, 256 * 1024, parent)
{
}

void EmulatedQuessaDongle::handleApp(quint8 group, quint8 declared, quint8 type, quint8 id, const QByteArray &payload)
{
    constexpr quint8 ok = 0xA1, failure = 0xA2;
    // This stands before the link test, so the version stays readable while the mouse is off.
    if (group == 0x00 && type == 0x00 && id == 0x81) {
        if (!payloadFits(declared, payload, 6))
            return answer(failure, type, id, {});
        return answer(ok, type, id, dongleVersion);
    }
    // Also ahead of the link test: an unlinked dongle can still enter its bootloader.
    if (group == 0x00 && type == 0x00 && id == 0x00)
        return EmulatedQuessaMouse::handleApp(group, declared, type, id, payload); // its own restart
    if (!mouseLinked)
        return answer(failure, type, id, {});
    EmulatedQuessaMouse::handleApp(group, declared, type, id, payload);
}

namespace {

const bool registeredEmulatedQuessaDongle = [] {
    DeviceEmulators::add(QStringLiteral("quessa-mouse-dongle"),
                         QStringLiteral("QuessaMouse dongle with the mouse on its radio link"),
                         [] { return std::make_unique<EmulatedQuessaDongle>(false); });
    DeviceEmulators::add(QStringLiteral("quessa-mouse-dongle-alone"),
                         QStringLiteral("QuessaMouse dongle whose mouse is off"), [] {
                             auto dongle = std::make_unique<EmulatedQuessaDongle>(false);
                             // Set before the device is handed over, so its first command already
                             // meets a missing mouse.
                             dongle->mouseLinked = false;
                             return dongle;
                         });
    DeviceEmulators::add(QStringLiteral("quessa-mouse-dongle-boot"), QStringLiteral("QuessaMouse dongle in its bootloader"),
                         [] { return std::make_unique<EmulatedQuessaDongle>(true); });
    return true;
}();

} // namespace

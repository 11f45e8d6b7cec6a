/*
 * Builds Sowden frames and enters the emulated device in the emulator list during static
 * initialisation.
 */
#include "models/sowden/emulator/EmulatedSowden.h"

#include "emulator/DeviceEmulators.h"

QByteArray EmulatedSowden::frame(const QByteArray &payload)
{
    QByteArray f = QByteArray::fromHex("E100");
    // The length takes one byte, so a payload must stay within 255 bytes; "abc" gives 03.
    f.append(char(quint8(payload.size())));
    f.append(char(0x3C));
    f.append(payload);
    f.append(QByteArray::fromHex("0D0A"));
    return f;
}

namespace {

const bool registeredSowdenEmulators = [] {
    DeviceEmulators::add(QStringLiteral("sowden"), QStringLiteral("Sowden (frames only)"), [] {
        return std::make_unique<EmulatedSowden>(DeviceEmulators::makerDevice(0x3022, QStringLiteral("Sowden")));
    });
    return true;
}();

} // namespace

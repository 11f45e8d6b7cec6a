/*
 * Describes the family's emulated devices in one table and registers each row during static
 * initialisation, so that they can be made by name once the tests run. Tests also fetch single
 * rows by device kind.
 */
#include "models/ilvane/emulator/IlvaneEmulators.h"

namespace IlvaneEmulators {

QList<BrindleEmulators::Kind> kinds()
{
    using T = DeviceType;
    const QByteArray controller = QByteArray::fromHex("8105");
    const QByteArray receiver = QByteArray::fromHex("8104");
    const QByteArray boot = QByteArray::fromHex("05");
    // The closing 2 and 3 of the controller rows are the editions the card tests expect, so they
    // change together.
    return {
        {T::S_IlvanePlus, 0x2066, "ilvaneplus", controller, {}, 2},
        {T::S_IlvanePlusBoot, 0x2065, "ilvaneplus-boot", boot},
        {T::S_IlvanePlusReceiver, 0x207D, "ilvaneplus-receiver", receiver},
        {T::S_IlvanePlusReceiverBoot, 0x2068, "ilvaneplus-receiver-boot", boot},
        {T::S_Ilvane, 0x208C, "ilvane", controller, {}, 3},
        {T::S_IlvaneBoot, 0x208A, "ilvane-boot", boot},
        {T::S_IlvaneReceiver, 0x208F, "ilvane-receiver", receiver},
        {T::S_IlvaneReceiverBoot, 0x208D, "ilvane-receiver-boot", boot},
    };
}

std::optional<BrindleEmulators::Kind> kind(DeviceType type)
{
    // The row is returned as a copy, since the list lives only for this loop.
    for (const auto &k : kinds())
        if (k.kind == type)
            return k;
    return std::nullopt;
}

} // namespace IlvaneEmulators

namespace {

const bool registeredIlvaneEmulators = [] {
    for (const auto &k : IlvaneEmulators::kinds())
        BrindleEmulators::registerKind(k);
    return true;
}();

} // namespace

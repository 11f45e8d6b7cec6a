// The Brindle family's emulators for the launcher and the tests, and the
// block bootloaders of the QuessaPro's kinds, which speak the same protocol.

#include "models/brindle/emulator/BrindleEmulators.h"

#include "emulator/DeviceEmulators.h"

namespace BrindleEmulators {

QList<Kind> kinds()
{
    using T = DeviceType;
    return {
        {T::S_Brindle, 0x2084, "brindle", QByteArray::fromHex("8105")},
        {T::S_BrindleBoot, 0x206A, "brindle-boot", QByteArray::fromHex("05")},
        {T::S_BrindleReceiver, 0x206E, "brindle-receiver", QByteArray::fromHex("8104")},
        {T::S_BrindleReceiverBoot, 0x206C, "brindle-receiver-boot", QByteArray::fromHex("05")},
        {T::S_QuessaPro, 0x207C, "quessapro", QByteArray::fromHex("8105")},
        {T::S_QuessaProVost, 0x2079, "quessapro-adapter", QByteArray::fromHex("8104")},
        {T::S_QuessaProBoot, 0x207B, "quessapro-boot", QByteArray::fromHex("05")},
    };
}

std::unique_ptr<EmulatedBlockBootloader> make(DeviceType kind, qsizetype flashSize)
{
    for (const Kind &k : kinds())
        if (k.kind == kind)
            return make(k, flashSize);
    return nullptr;
}

std::unique_ptr<EmulatedBlockBootloader> make(const Kind &k, qsizetype flashSize)
{
    auto device = std::make_unique<EmulatedBlockBootloader>(
        DeviceEmulators::makerDevice(k.productId, QString::fromLatin1(k.name)), flashSize);
    device->setPrefix(k.prefix);
    if (!k.replyHead.isEmpty())
        device->setReplyHead(k.replyHead);
    device->productId = k.productId;
    device->infoVersion = 0x00030066;
    device->edition = k.edition;
    return device;
}

void registerKind(const Kind &k)
{
    DeviceEmulators::add(QString::fromLatin1(k.name),
                         QStringLiteral("%1 (block bootloader protocol)").arg(QString::fromLatin1(k.name)),
                         [k] { return make(k); });
}

void registerKind(DeviceType kind)
{
    for (const Kind &k : kinds())
        if (k.kind == kind)
            registerKind(k);
}

} // namespace BrindleEmulators

namespace {

// The Brindle's kinds (the QuessaPro's register from their own folder).
const bool registeredBrindleEmulators = [] {
    using T = DeviceType;
    for (const DeviceType kind : {T::S_Brindle, T::S_BrindleBoot, T::S_BrindleReceiver, T::S_BrindleReceiverBoot})
        BrindleEmulators::registerKind(kind);
    return true;
}();

} // namespace

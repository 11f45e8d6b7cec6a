#pragma once

#include "emulator/EmulatedBlockBootloader.h"

#include "device/DeviceType.h"

#include <memory>

// The emulated Brindle family and QuessaPro: block bootloaders that take the
// prefix of their kind and answer the product-id and controller-information
// requests.
namespace BrindleEmulators {

struct Kind {
    DeviceType kind;
    quint16 productId;
    const char *name;
    QByteArray prefix;
    // The bytes before the header in its replies (empty: 81 05).
    QByteArray replyHead = {};
    // The edition it answers, for kinds that are asked it.
    std::optional<quint8> edition = {};
};
// Every kind the family's transports speak to, with its emulator name.
QList<Kind> kinds();
std::unique_ptr<EmulatedBlockBootloader> make(DeviceType kind, qsizetype flashSize = 256 * 1024);
// Adds the emulator of `kind` to the launcher's list under its name.
void registerKind(DeviceType kind);
// The same for a kind of another family speaking this protocol.
std::unique_ptr<EmulatedBlockBootloader> make(const Kind &kind, qsizetype flashSize = 256 * 1024);
void registerKind(const Kind &kind);

} // namespace BrindleEmulators

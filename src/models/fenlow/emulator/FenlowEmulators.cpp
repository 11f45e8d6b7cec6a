/*
 * Describes the emulated Fenlow and registers it during static initialization; the lambda returns
 * a value only so the call can be an initializer.
 */
#include "models/fenlow/emulator/FenlowEmulators.h"

namespace FenlowEmulators {

BrindleEmulators::Kind kind()
{
    return {DeviceType::S_Fenlow, 0x2089, "fenlow", QByteArray::fromHex("8105"), QByteArray::fromHex("81050000")};
}

} // namespace FenlowEmulators

namespace {

const bool registeredFenlowEmulators = [] {
    BrindleEmulators::registerKind(FenlowEmulators::kind());
    return true;
}();

} // namespace

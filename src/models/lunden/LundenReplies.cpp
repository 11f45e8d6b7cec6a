// Where the Lunden controller's, its receivers' and its boot loaders'
// reports go: the shared controller reply parser.

#include "device/ReplyRoutes.h"

namespace {

// Registered during static initialisation, like the two routes below; this one lists no bootloader
// kinds.
const bool registeredLundenReplies = ReplyRoutes::add({
    .kinds = {DeviceType::Lunden},
    .heard = ReplyRoute::Heard::UnlessInputState,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::controllerReplies(),
});

// Both receiver modes share one route, but only LundenReceiverBoot is also listed as a bootloader.
const bool registeredLundenReceiverReplies = ReplyRoutes::add({
    .kinds = {DeviceType::LundenReceiver, DeviceType::LundenReceiverBoot},
    .bootloaders = {DeviceType::LundenReceiverBoot},
    .heard = ReplyRoute::Heard::UnlessInputStateOrAwaited,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::receiverReplies(),
});

// Both kinds are bootloaders, so they appear in both lists; a bootloader kind added here belongs
// in both too. Unlike the routes above, this one uses Heard::Always.
const bool registeredLundenBootReplies = ReplyRoutes::add({
    .kinds = {DeviceType::LundenBootDock, DeviceType::LundenBoot},
    .bootloaders = {DeviceType::LundenBootDock, DeviceType::LundenBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::bootloaderReplies(),
});

} // namespace

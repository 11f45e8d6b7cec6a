// Where the S_Gassin controller's, its receiver's and its boot loader's
// reports go: the shared controller reply parser.

#include "device/ReplyRoutes.h"

namespace {

const bool registeredGassinReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_Gassin},
    .heard = ReplyRoute::Heard::UnlessInputState,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::controllerReplies(),
});

const bool registeredGassinReceiverReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_GassinReceiver},
    .heard = ReplyRoute::Heard::UnlessInputStateOrAwaited,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::receiverReplies(),
});

const bool registeredGassinBootReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_GassinBoot},
    .bootloaders = {DeviceType::S_GassinBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::bootloaderReplies(),
});

} // namespace

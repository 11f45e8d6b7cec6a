// Where the Corvat controller's reports go, in its application and its
// boot loader: the shared controller reply parser.

#include "device/ReplyRoutes.h"

namespace {

const bool registeredCorvatReplies = ReplyRoutes::add({
    .kinds = {DeviceType::Corvat, DeviceType::CorvatBoot},
    .bootloaders = {DeviceType::CorvatBoot},
    .heard = ReplyRoute::Heard::UnlessInputState,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::controllerReplies(),
});

} // namespace

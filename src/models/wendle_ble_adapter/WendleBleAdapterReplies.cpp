// Where the Wendle Bluetooth adapter's reports go: the ReceiverManager.

#include "device/ReplyRoutes.h"

namespace {

const bool registeredWendleBleAdapterReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_WendleBleAdapter, DeviceType::S_WendleBleAdapterBoot},
    .bootloaders = {DeviceType::S_WendleBleAdapterBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::receiverManagerReplies(),
});

} // namespace

// Where the wireless Corvat's reports go: the controller and its receiver
// to the shared controller reply parser, the Bluetooth updater and its
// boot loader to their data manager.

#include "device/HIDManager.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredCorvatWirelessReplies = ReplyRoutes::add({
    .kinds = {DeviceType::CorvatWireless, DeviceType::CorvatWire},
    .heard = ReplyRoute::Heard::UnlessInputState,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::controllerReplies(),
});

const bool registeredCorvatWirelessReceiverReplies = ReplyRoutes::add({
    .kinds = {DeviceType::CorvatWirelessReceiver},
    .heard = ReplyRoute::Heard::UnlessInputStateOrAwaited,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::receiverReplies(),
});

const bool registeredCorvatWirelessBootReplies = ReplyRoutes::add({
    .kinds = {DeviceType::HarnelBlue, DeviceType::CorvatWirelessBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::awaitedToDataManager(DataManagerFamily::HarnelBlue),
});

} // namespace

// Where the Harnel family's reports go: the Yorren controllers to the
// shared controller reply parser, its receiver to the receiver parser, the
// HarnelBlue and the wireless bootloader to the Bluetooth module's manager.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredHarnelYorrenReplies = ReplyRoutes::add({
    .kinds = {DeviceType::CorvatWireless, DeviceType::CorvatWire},
    .heard = ReplyRoute::Heard::UnlessInputState,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::controllerReplies(),
});

const bool registeredHarnelReceiverReplies = ReplyRoutes::add({
    .kinds = {DeviceType::CorvatWirelessReceiver},
    .heard = ReplyRoute::Heard::UnlessInputStateOrAwaited,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::receiverReplies(),
});

const bool registeredHarnelBlueReplies = ReplyRoutes::add({
    .kinds = {DeviceType::HarnelBlue, DeviceType::CorvatWirelessBoot},
    .bootloaders = {DeviceType::CorvatWirelessBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::awaitedToDataManager(DataManagerFamily::HarnelBlue),
});

} // namespace

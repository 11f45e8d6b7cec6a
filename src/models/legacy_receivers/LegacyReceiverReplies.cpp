// Where the legacy receivers' reports go: the Corvat receiver to the shared
// controller reply parser, the Obrin updater to its data manager, the
// others to the ReceiverManager.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredCorvatReceiverReplies = ReplyRoutes::add({
    .kinds = {DeviceType::CorvatReceiver},
    .heard = ReplyRoute::Heard::UnlessInputState,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::controllerReplies(),
});

const bool registeredObrinExtenseReplies = ReplyRoutes::add({
    .kinds = {DeviceType::ObrinExtense},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::awaitedToDataManager(DataManagerFamily::ObrinUpdate),
});

const bool registeredLegacyReceiverReplies = ReplyRoutes::add({
    .kinds = {DeviceType::ObrinReceiver, DeviceType::OmbrelReceiver, DeviceType::Merrow, DeviceType::MerrowXbox},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::receiverManagerReplies(),
});

} // namespace

// Where the PlinketPro's reports go: its data manager.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredPlinketProReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_PlinketPro, DeviceType::S_PlinketProBoot, DeviceType::S_PlinketProReceiver, DeviceType::S_PlinketProReceiverBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::toDataManager(DataManagerFamily::PlinketPro),
});

} // namespace

// Where the Brindle's and its receiver's reports go: their data manager.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredBrindleReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_Brindle, DeviceType::S_BrindleBoot, DeviceType::S_BrindleReceiver, DeviceType::S_BrindleReceiverBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::loggedToDataManager(DataManagerFamily::Brindle),
});

} // namespace

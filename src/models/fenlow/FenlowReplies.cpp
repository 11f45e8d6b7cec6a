// Where the Fenlow's reports go: its data manager.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredFenlowReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_Fenlow},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::toDataManager(DataManagerFamily::Fenlow),
});

} // namespace

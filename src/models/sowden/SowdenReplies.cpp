// Where the Sowden's reports go: its data manager.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredSowdenReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_Sowden},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::toDataManager(DataManagerFamily::Sowden),
});

} // namespace

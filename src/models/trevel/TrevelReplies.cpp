// Where the Trevel keyboard's reports go: its data manager.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredTrevelReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_TrevelKeyboard},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::toDataManager(DataManagerFamily::TrevelKB),
});

} // namespace

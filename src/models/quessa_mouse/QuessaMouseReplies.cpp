// Where the QuessaMouse's reports go: its data manager. Its dongle's
// reports have no route yet.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredQuessaMouseReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_QuessaMouse},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::toDataManager(DataManagerFamily::QuessaMouse),
});

} // namespace

// Where the mouse's and its adapter's reports go: the mouse's data manager.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredMouseReplies = ReplyRoutes::add({
    .kinds = {DeviceType::Mouse, DeviceType::MouseAdapter},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::toDataManager(DataManagerFamily::Mouse),
});

} // namespace

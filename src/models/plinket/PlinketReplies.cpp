// Where the Plinket controller's and its receiver's reports go: their data
// manager, all but the plain input-state reports.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredPlinketReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_Plinket, DeviceType::S_PlinketReceiver, DeviceType::S_PlinketReceiverBoot, DeviceType::S_PlinketBoot},
    .bootloaders = {DeviceType::S_PlinketReceiverBoot, DeviceType::S_PlinketBoot},
    .heard = ReplyRoute::Heard::UnlessInputState,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = [](const RoutedReply &r) {
        if (r.isInputState())
            return;
        r.endControllerWait();
        r.toDataManager(DataManagerFamily::Plinket);
    },
});

} // namespace

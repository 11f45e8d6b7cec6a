// Where the Brindle's and its receiver's reports go: their data manager.
// A reply also answers the product-id query the hub's identification wrote
// with its controller object: its resends end.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredBrindleReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_Brindle, DeviceType::S_BrindleBoot, DeviceType::S_BrindleReceiver, DeviceType::S_BrindleReceiverBoot},
    .bootloaders = {DeviceType::S_BrindleBoot, DeviceType::S_BrindleReceiverBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route =
        [](const RoutedReply &r) {
            r.logArrival();
            if (!r.isInputState())
                r.endControllerWait();
            r.toDataManager(DataManagerFamily::Brindle);
        },
});

} // namespace

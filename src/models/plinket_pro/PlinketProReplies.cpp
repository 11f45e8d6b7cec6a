// Where the PlinketPro's reports go: its data manager. A reply also answers
// the query the hub's identification (or the macro page's report switch)
// wrote with a controller object: its resends end.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredPlinketProReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_PlinketPro, DeviceType::S_PlinketProBoot, DeviceType::S_PlinketProReceiver, DeviceType::S_PlinketProReceiverBoot},
    .bootloaders = {DeviceType::S_PlinketProBoot, DeviceType::S_PlinketProReceiverBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route =
        [](const RoutedReply &r) {
            if (!r.isInputState())
                r.endControllerWait();
            r.toDataManager(DataManagerFamily::PlinketPro);
        },
});

} // namespace

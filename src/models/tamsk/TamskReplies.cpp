// Where the Tamsk keyboard's, its adapter's and the Tamsk mouse's reports
// go: their data managers. While the keyboard's firmware update runs, its
// update engine reads the keyboard's reports itself. The dispatcher has
// logged each report already (never a key report).

#include "device/DeviceHub.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredTamskKeyboardReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_TamskKB, DeviceType::S_TamskKBBoot, DeviceType::S_TamskKBAdapter, DeviceType::S_TamskKBAdapterBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = [](const RoutedReply &r) {
        const auto &updating = r.hub().updateProbes.tamskKeyboardUpdating;
        if (updating && updating() && (r.size() < 19 || (r.at(2) | (r.at(3) << 8)) == 0x13))
            return;
        r.endKeyboardWait();
        r.toDataManager(DataManagerFamily::STamskKB);
    },
});

const bool registeredTamskMouseReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_TamskMouse, DeviceType::S_TamskMouseBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = [](const RoutedReply &r) {
        r.endControllerWait();
        r.toDataManager(DataManagerFamily::STamskMouse);
    },
});

} // namespace

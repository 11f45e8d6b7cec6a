// Where the QuessaPro's reports go: its data manager.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

// The constant exists so that add() runs during static initialisation. The bootloader kind is
// listed twice, once as a routed kind and once as a bootloader.
const bool registeredQuessaProReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_QuessaPro, DeviceType::S_QuessaProVost, DeviceType::S_QuessaProBoot},
    .bootloaders = {DeviceType::S_QuessaProBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::loggedToDataManager(DataManagerFamily::QuessaPro),
});

} // namespace

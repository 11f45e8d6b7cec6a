// Where the Ilvane's and the IlvanePlus's reports go, receivers and boot
// loaders included: their data manager.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredIlvaneReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_IlvanePlus, DeviceType::S_IlvanePlusBoot, DeviceType::S_IlvanePlusReceiver, DeviceType::S_IlvanePlusReceiverBoot, DeviceType::S_Ilvane, DeviceType::S_IlvaneBoot, DeviceType::S_IlvaneReceiver, DeviceType::S_IlvaneReceiverBoot},
    .bootloaders = {DeviceType::S_IlvanePlusBoot, DeviceType::S_IlvanePlusReceiverBoot, DeviceType::S_IlvaneBoot, DeviceType::S_IlvaneReceiverBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::toDataManager(DataManagerFamily::IlvanePlus),
});

} // namespace

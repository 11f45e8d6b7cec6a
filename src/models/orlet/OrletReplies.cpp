// Where the Orlet's and the Orlet joystick's reports go: their data
// managers. The joystick's boot loader answers with the adapter status
// command for its own purpose.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredOrletReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_Orlet, DeviceType::S_OrletBoot},
    .bootloaders = {DeviceType::S_OrletBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::awaitedToDataManager(DataManagerFamily::SOrlet),
});

const bool registeredOrletJoyStickReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_OrletJoyStick},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = ReplyRoutes::awaitedToDataManager(DataManagerFamily::SOrletJoy),
});

const bool registeredOrletJoyStickBootReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_OrletJoyStickBoot},
    .bootloaders = {DeviceType::S_OrletJoyStickBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::RoutedOn,
    .route = ReplyRoutes::awaitedToDataManager(DataManagerFamily::SOrletJoy),
});

} // namespace

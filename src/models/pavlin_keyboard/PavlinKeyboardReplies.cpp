// Where the keyboards of the keyboard protocol (the Pavlin keyboard, its
// receiver, the plain keyboard and its adapter) report: the shared keyboard
// reply parser, live key states included.

#include "device/ReplyRoutes.h"

namespace {

const bool registeredPavlinKeyboardReplies = ReplyRoutes::add({
    .kinds = {DeviceType::Keyboard, DeviceType::KeyboardAdapter, DeviceType::PavlinKeyBoard, DeviceType::PavlinKeyBoardReceiver},
    .heard = ReplyRoute::Heard::UnlessKeyState,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = [](const RoutedReply &r) { r.toKeyboardParser(); },
});

} // namespace

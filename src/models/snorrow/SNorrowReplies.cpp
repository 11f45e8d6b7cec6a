// Where the SNorrow keyboard's, its receiver's, its boot loaders' and the
// Quorl accessories' reports go: the keyboard's data manager. The keyboard
// and its receiver report their adapter's connection on their own slot.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

// The keyboard and the accessories: the data manager, after the keyboard's
// wait ends.
std::function<void(const RoutedReply &)> keyboardReplies()
{
    return [](const RoutedReply &r) {
        if (r.size() >= 11 && r.at(3) != 9)
            r.logArrival();
        r.endKeyboardWait();
        r.toDataManager(DataManagerFamily::SNorrowKB);
    };
}

const bool registeredSNorrowKeyboardReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_NorrowKeyBoard},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::OwnAdapter,
    .route = keyboardReplies(),
});

const bool registeredSNorrowBootReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_NorrowKeyBoardBoot, DeviceType::S_NorrowKeyBoardReceiverBoot, DeviceType::S_WirelessDualQuorl, DeviceType::S_WirelessSingleQuorl, DeviceType::S_WirelessStickQuorl},
    .bootloaders = {DeviceType::S_NorrowKeyBoardBoot, DeviceType::S_NorrowKeyBoardReceiverBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = keyboardReplies(),
});

const bool registeredSNorrowReceiverReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_NorrowKeyBoardReceiver},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::OwnAdapter,
    .route = [](const RoutedReply &r) {
        if (r.at(3) != 9)
            r.logHex();
        r.endControllerWait();
        r.toDataManager(DataManagerFamily::SNorrowKB);
    },
});

} // namespace

// Where the QuessaMouse's reports go: its data manager. Its dongle's
// reports have no route yet.

#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

namespace {

const bool registeredQuessaMouseReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_QuessaMouse},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    // Its button notice (04 04, after the report id and kind byte when
    // present) names the buttons pressed.
    .keyReport =
        [](QByteArrayView r) {
            const qsizetype at = r.size() >= 2 && quint8(r[0]) == 0x81 ? 2 : 0;
            return r.size() >= at + 2 && quint8(r[at]) == 0x04 && quint8(r[at + 1]) == 0x04;
        },
    .route = ReplyRoutes::toDataManager(DataManagerFamily::QuessaMouse),
});

} // namespace

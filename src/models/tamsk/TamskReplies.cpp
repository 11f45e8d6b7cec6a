// Where the Tamsk keyboard's, its adapter's and the Tamsk mouse's reports
// go: their data managers, chosen by the device each report came from and
// what it answers there, never by the card shown. While a keyboard's
// firmware update runs, its update engine reads that keyboard's reports
// itself. The dispatcher has logged each report already (never a key
// report).

#include "device/DeviceHub.h"
#include "device/DataManagerFamily.h"
#include "device/ReplyRoutes.h"

#include <algorithm>

namespace {

bool isKeyboardKind(DeviceType kind)
{
    return kind == DeviceType::S_TamskKB || kind == DeviceType::S_TamskKBBoot || kind == DeviceType::S_TamskKBAdapter
        || kind == DeviceType::S_TamskKBAdapterBoot;
}

bool isMouseKind(DeviceType kind) { return kind == DeviceType::S_TamskMouse || kind == DeviceType::S_TamskMouseBoot; }

// Whose answer the report is. A device listed for one family only (a
// keyboard or a mouse on its cable) answers that family. The adapter
// carries the keyboard's and the mouse's requests alike and its replies
// name neither: both families' requests take turns on the adapter's one
// line, so a report that comes while a turn is out answers the family
// whose turn it is. One that comes while none is out (a live key report)
// goes by the kind the device reads as.
DataManagerFamily answeredBy(const RoutedReply &r)
{
    const DataManagerFamily byKind = isMouseKind(r.kind()) ? DataManagerFamily::STamskMouse : DataManagerFamily::STamskKB;
    const QList<DeviceType> listed = DeviceHub::entryKinds(r.deviceId());
    const bool keyboard = std::ranges::any_of(listed, isKeyboardKind);
    const bool mouse = std::ranges::any_of(listed, isMouseKind);
    if (keyboard != mouse)
        return keyboard ? DataManagerFamily::STamskKB : DataManagerFamily::STamskMouse;
    if (!keyboard)
        return byKind;
    const std::optional<DataManagerFamily> holder = r.hub().lineHolder(r.deviceId());
    if (holder == DataManagerFamily::STamskKB || holder == DataManagerFamily::STamskMouse)
        return *holder;
    return byKind;
}

void toKeyboard(const RoutedReply &r, bool updating)
{
    if (updating && (r.size() < 19 || (r.at(2) | (r.at(3) << 8)) == 0x13))
        return;
    r.endKeyboardWait();
    r.toDataManager(DataManagerFamily::STamskKB);
}

void toMouse(const RoutedReply &r)
{
    r.endControllerWait();
    r.toDataManager(DataManagerFamily::STamskMouse);
}

void routeTamsk(const RoutedReply &r)
{
    // The device a keyboard update runs on answers the update alone.
    const auto &probe = r.hub().updateProbes.tamskKeyboardUpdating;
    if (probe && probe(r.deviceId()))
        return toKeyboard(r, true);
    if (answeredBy(r) == DataManagerFamily::STamskMouse)
        toMouse(r);
    else
        toKeyboard(r, false);
}

const bool registeredTamskKeyboardReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_TamskKB, DeviceType::S_TamskKBBoot, DeviceType::S_TamskKBAdapter, DeviceType::S_TamskKBAdapterBoot},
    .bootloaders = {DeviceType::S_TamskKBBoot, DeviceType::S_TamskKBAdapterBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = routeTamsk,
});

const bool registeredTamskMouseReplies = ReplyRoutes::add({
    .kinds = {DeviceType::S_TamskMouse, DeviceType::S_TamskMouseBoot},
    .bootloaders = {DeviceType::S_TamskMouseBoot},
    .heard = ReplyRoute::Heard::Always,
    .adapterStatus = ReplyRoute::AdapterStatus::Adapter,
    .route = routeTamsk,
});

} // namespace

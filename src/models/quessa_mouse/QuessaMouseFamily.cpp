// The QuessaMouse and its dongle on the home page: plain title and picture,
// the mouse's connection, battery and version from its answers, the
// mouse's main page, and the firmware page; closing the firmware page reads
// the device list again. Attached to the hub, it serves the macro links of
// the mapping page and the button test from the hub's macro manager.

#include "app/ModelRegistry.h"
#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/QuessaMouseMacroLinks.h"
#include "models/quessa_mouse/QuessaMouseMainVC.h"

namespace {

using Page = ModelDescriptor::Page;

// While the mouse's card is shown: its connection, its battery and its
// version (the firmware check), each from the mouse's own answer.
void queryQuessaMouseHome(const std::shared_ptr<HomeQuery> &q)
{
    const HomeEntry entry = q->entry();
    if (entry.device != DeviceType::S_QuessaMouse)
        return;
    const bool usb = entry.connectionType == ConnectionType::usb;
    q->showConnection(usb);
    QuessaMouseDataManager *engine = QuessaMouseDataManager::of();
    if (!engine)
        return;
    engine->sendCommand(QByteArray::fromHex("000000020083"), {}, false, false, [q, usb](const QuessaMouseReply &r) {
        if (!r.succeeded() || !q->isCurrent())
            return;
        if (const auto battery = QuessaCodec::decodeBattery(r.payload))
            q->showBatteryLevel(battery->percent, usb);
    });
    engine->sendCommand(QByteArray::fromHex("000000060081"), {}, false, false, [q](const QuessaMouseReply &r) {
        if (!r.succeeded() || r.payload.size() < 3 || !q->isCurrent())
            return;
        const double value = QuessaMouseMainVC::versionValueOf(quint8(r.payload.at(0)), quint8(r.payload.at(1)),
                                                               quint8(r.payload.at(2)));
        q->checkFirmwareUpdate(QString::number(value, 'f', 2));
    });
}

const bool registeredQuessaMouseFamily = ModelRegistry::add({
    .name = QStringLiteral("quessa-mouse"),
    .kinds = {DeviceType::S_QuessaMouse, DeviceType::S_QuessaMouseDongle},
    .configPage =
        [](const HomeEntry &e) -> std::optional<Page> {
            if (e.device != DeviceType::S_QuessaMouse)
                return std::nullopt;
            return Page{QStringLiteral("QuessaMouseMainVC")};
        },
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{.pageClass = QStringLiteral("QuessaMouseUpdateVC"), .refreshHomeOnReturn = true}),
    .cardButtons = {},
    .query = queryQuessaMouseHome,
    .titleStep = true,
    .registerPages = {},
    // The engine hears the mouse's reports; the store takes its notices;
    // the mapping page and the button test ask the hub's macro manager.
    .attachToHub =
        [](HIDManager &hub) {
            QuessaMouseDeviceStore::of(&hub);
            QuessaMouseMacroLinks::serveFrom(&hub);
        },
});

} // namespace

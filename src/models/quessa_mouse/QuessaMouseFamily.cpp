// The QuessaMouse and its dongle on the home page: plain title and picture,
// the mouse's connection, battery and version from its answers (through
// the dongle: the dongle's version, the linked mouse's battery), the
// mouse's main page, and the firmware page; closing the firmware page reads
// the device list again. Attached to the hub, it serves the macro links of
// the mapping page and the button test from the hub's macro manager.

#include "app/ModelRegistry.h"
#include "models/quessa_mouse/QuessaMouseDeviceStore.h"
#include "models/quessa_mouse/QuessaMouseMacroLinks.h"
#include "models/quessa_mouse/QuessaMouseMainVC.h"
#include "models/quessa_mouse/QuessaMouseUpdateVC.h"

namespace {

using Page = ModelDescriptor::Page;

// The version (major, minor, patch first) as the firmware check's number,
// from the device's answer; a refused, short or late answer asks nothing.
void askQuessaCardVersion(const std::shared_ptr<HomeQuery> &q, QuessaMouseDataManager *engine)
{
    engine->sendCommand(QuessaMouseUpdateVC::versionHeader(), {}, false, false, [q](const QuessaMouseReply &r) {
        if (!r.succeeded() || r.payload.size() < 3 || !q->isCurrent())
            return;
        const double value = QuessaMouseMainVC::versionValueOf(quint8(r.payload.at(0)), quint8(r.payload.at(1)),
                                                               quint8(r.payload.at(2)));
        q->checkFirmwareUpdate(QString::number(value, 'f', 2));
    });
}

// The mouse's battery level with the connection mark, from the mouse's
// answer; a refused, undecodable or late answer shows nothing.
void askQuessaCardBattery(const std::shared_ptr<HomeQuery> &q, QuessaMouseDataManager *engine, bool usb)
{
    engine->sendCommand(QByteArray::fromHex("000000020083"), {}, false, false, [q, usb](const QuessaMouseReply &r) {
        if (!r.succeeded() || !q->isCurrent())
            return;
        if (const auto battery = QuessaCodec::decodeBattery(r.payload))
            q->showBatteryLevel(battery->percent, usb);
    });
}

// While the card is shown. The mouse: its connection, its battery and its
// version (the firmware check), each from its own answer. The dongle: its
// own version (the check of the dongle's firmware), then the mouse behind
// it, asked through the dongle: a battery answer means the mouse is linked
// over the radio (its level with the wireless mark); while no mouse is
// linked the dongle refuses the read and the card shows no indicator.
void queryQuessaMouseHome(const std::shared_ptr<HomeQuery> &q)
{
    const HomeEntry entry = q->entry();
    // The card's own mouse (or dongle), whichever else is plugged.
    QuessaMouseDataManager *engine = QuessaMouseDataManager::ofDeviceId(nullptr, entry.deviceId);
    if (entry.device == DeviceType::S_QuessaMouseDongle) {
        if (!engine)
            return;
        askQuessaCardVersion(q, engine);
        askQuessaCardBattery(q, engine, false);
        return;
    }
    if (entry.device != DeviceType::S_QuessaMouse)
        return;
    const bool usb = entry.connectionType == ConnectionType::usb;
    q->showConnection(usb);
    if (!engine)
        return;
    askQuessaCardBattery(q, engine, usb);
    askQuessaCardVersion(q, engine);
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
        [](DeviceHub &hub) {
            QuessaMouseDeviceStore::of(&hub);
            QuessaMouseMacroLinks::serveFrom(&hub);
        },
});

} // namespace

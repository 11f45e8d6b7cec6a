// The QuessaMouse and its dongle on the home page: plain title and picture,
// the mouse's configuration page, and the firmware page; closing the
// firmware page reads the device list again.

#include "app/ModelRegistry.h"
#include "models/quessa_mouse/QuessaMouseDeviceStore.h"

namespace {

using Page = ModelDescriptor::Page;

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
    .query = {},
    .titleStep = true,
    .registerPages = {},
    // The engine hears the mouse's reports; the store takes its notices.
    .attachToHub = [](HIDManager &hub) { QuessaMouseDeviceStore::of(&hub); },
});

} // namespace

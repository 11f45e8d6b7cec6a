// The mouse and its adapter on the home page: plain title and picture, the
// mouse's configuration page, and the firmware page (the mouse is updated
// over USB only).

#include "app/ModelRegistry.h"

namespace {

using Page = ModelDescriptor::Page;

const bool registeredMouseFamily = ModelRegistry::add({
    .name = QStringLiteral("mouse"),
    .kinds = {DeviceType::Mouse, DeviceType::MouseAdapter},
    .configPage =
        [](const HomeEntry &e) -> std::optional<Page> {
            if (e.device != DeviceType::Mouse)
                return std::nullopt;
            return Page{QStringLiteral("MouseConfigVC")};
        },
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage =
        [](const HomeEntry &e) {
            Page p{QStringLiteral("MouseUpdateVC")};
            p.usbOnly = e.device == DeviceType::Mouse;
            return std::optional<Page>(p);
        },
    .cardButtons = ModelRegistry::configCardUnless({DeviceType::MouseAdapter}),
    .query = {},
    .titleStep = true,
    .registerPages = {},
    .attachToHub = {},
});

} // namespace

// The QuessaPro on the home page: plain title and picture, and the firmware
// page alone; closing it reads the device list again.

#include "app/ModelRegistry.h"

namespace {

using Page = ModelDescriptor::Page;

const bool registeredQuessaProFamily = ModelRegistry::add({
    .name = QStringLiteral("quessa-pro"),
    .kinds = {DeviceType::S_QuessaPro, DeviceType::S_QuessaProVost, DeviceType::S_QuessaProBoot},
    .configPage = {},
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{.pageClass = QStringLiteral("QuessaProUpdateVC"), .refreshHomeOnReturn = true}),
    .cardButtons = ModelRegistry::firmwareOnlyCard(),
    .query = {},
    .titleStep = true,
    .registerPages = {},
    .attachToHub = {},
});

} // namespace

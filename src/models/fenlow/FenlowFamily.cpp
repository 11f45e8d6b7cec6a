// The Fenlow on the home page: plain title and picture, and the firmware
// page alone; closing it reads the device list again.

#include "app/ModelRegistry.h"

namespace {

using Page = ModelDescriptor::Page;

const bool registeredFenlowFamily = ModelRegistry::add({
    .name = QStringLiteral("fenlow"),
    .kinds = {DeviceType::S_Fenlow},
    .configPage = {},
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{.pageClass = QStringLiteral("FenlowUpdateVC"), .refreshHomeOnReturn = true}),
    .cardButtons = ModelRegistry::firmwareOnlyCard(),
    .query = {},
    .titleStep = true,
    .registerPages = {},
    .attachToHub = {},
});

} // namespace

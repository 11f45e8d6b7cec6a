// The Sowden on the home page: plain title and picture, and the firmware
// page alone.

#include "app/ModelRegistry.h"

namespace {

using Page = ModelDescriptor::Page;

const bool registeredSowdenFamily = ModelRegistry::add({
    .name = QStringLiteral("sowden"),
    .kinds = {DeviceType::S_Sowden},
    .configPage = {},
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{QStringLiteral("SowdenUpdateVC")}),
    .cardButtons = ModelRegistry::firmwareOnlyCard(),
    .query = {},
    .titleStep = true,
    .registerPages = {},
    .attachToHub = {},
});

} // namespace

// The Tobren2 and its receiver on the home page: plain title and picture,
// and the firmware page alone. Their reports are dropped (the page asks by
// feature exchange).

#include "app/ModelRegistry.h"
#include "models/tobren2/Tobren2UpdateVC.h"

namespace {

using Page = ModelDescriptor::Page;

const bool registeredTobren2Family = ModelRegistry::add({
    .name = QStringLiteral("tobren2"),
    .kinds = {DeviceType::S_Tobren2, DeviceType::S_Tobren2Receiver},
    .configPage = {},
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{QStringLiteral("Tobren2UpdateVC")}),
    .cardButtons = ModelRegistry::firmwareOnlyCard(),
    .query = {},
    .titleStep = true,
    .registerPages = [] { Tobren2UpdateVC::registerPage(); },
    .attachToHub = {},
});

} // namespace

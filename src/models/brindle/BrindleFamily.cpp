// The Brindle and its receiver on the home page: plain title and picture,
// and the firmware page alone; closing it reads the device list again.

#include "app/ModelRegistry.h"

namespace {

using Page = ModelDescriptor::Page;

const bool registeredBrindleFamily = ModelRegistry::add({
    .name = QStringLiteral("brindle"),
    .kinds = {DeviceType::S_BrindleReceiver, DeviceType::S_BrindleReceiverBoot, DeviceType::S_Brindle,
              DeviceType::S_BrindleBoot},
    .configPage = {},
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{.pageClass = QStringLiteral("BrindleUpdateVC"), .refreshHomeOnReturn = true}),
    .cardButtons = ModelRegistry::firmwareOnlyCard(),
    .query = {},
    .titleStep = true,
    .registerPages = {},
    .attachToHub = {},
});

} // namespace

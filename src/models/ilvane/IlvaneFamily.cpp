// The Ilvane and the IlvanePlus, with their receivers, on the home page:
// plain title and picture, and the firmware page alone; closing it reads
// the device list again.

#include "app/ModelRegistry.h"

namespace {

using Page = ModelDescriptor::Page;

const bool registeredIlvaneFamily = ModelRegistry::add({
    .name = QStringLiteral("ilvane"),
    .kinds = {DeviceType::S_IlvanePlus, DeviceType::S_IlvanePlusBoot, DeviceType::S_IlvanePlusReceiver,
              DeviceType::S_IlvanePlusReceiverBoot, DeviceType::S_Ilvane, DeviceType::S_IlvaneBoot,
              DeviceType::S_IlvaneReceiver, DeviceType::S_IlvaneReceiverBoot},
    .configPage = {},
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{.pageClass = QStringLiteral("IlvanePlusUpdateVC"), .refreshHomeOnReturn = true}),
    .cardButtons = ModelRegistry::firmwareOnlyCard(),
    .query = {},
    .titleStep = true,
    .registerPages = {},
    .attachToHub = {},
});

} // namespace

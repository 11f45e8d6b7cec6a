// The Brindle and its receiver on the home page: plain title and picture,
// and the firmware page alone; closing it reads the device list again.
// Their reports go to the Brindle transport.

#include "app/ModelRegistry.h"
#include "models/brindle/BrindleDataManager.h"
#include "models/brindle/BrindleUpdateVC.h"

#include "device/DeviceHub.h"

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
    .registerPages = [] { BrindleUpdateVC::registerPage(); },
    .attachToHub =
        [](DeviceHub &hub) {
            BrindleDataManager::shared().setHub(&hub);
            hub.registerDataManager(DataManagerFamily::Brindle, [](const QByteArray &report) {
                BrindleDataManager::shared().handleInputReport(report);
            });
        },
});

} // namespace

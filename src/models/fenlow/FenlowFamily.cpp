// The Fenlow on the home page: plain title and picture, and the firmware
// page alone; closing it reads the device list again. Its reports go to
// the Fenlow transport.

#include "app/ModelRegistry.h"
#include "models/fenlow/FenlowDataManager.h"
#include "models/fenlow/FenlowUpdateVC.h"

#include "device/DeviceHub.h"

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
    .registerPages = [] { FenlowUpdateVC::registerPage(); },
    .attachToHub =
        [](DeviceHub &hub) {
            FenlowDataManager::shared().setHub(&hub);
            hub.registerDataManager(DataManagerFamily::Fenlow, [](const QByteArray &report) {
                FenlowDataManager::shared().handleInputReport(report);
            });
        },
});

} // namespace

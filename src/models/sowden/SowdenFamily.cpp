// The Sowden on the home page: plain title and picture, and the firmware
// page alone. Its frames go to its data manager.

#include "app/ModelRegistry.h"
#include "models/sowden/SowdenDataManager.h"
#include "models/sowden/SowdenUpdateVC.h"

#include "device/DeviceHub.h"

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
    .registerPages = [] { SowdenUpdateVC::registerPage(); },
    .attachToHub =
        [](DeviceHub &hub) {
            hub.registerDataManager(DataManagerFamily::Sowden, [](const QByteArray &report) {
                SowdenDataManager::shared().handleInputReport(report);
            });
        },
});

} // namespace

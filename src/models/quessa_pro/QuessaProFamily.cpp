// The QuessaPro on the home page: plain title and picture, and the firmware
// page alone; closing it reads the device list again. Its reports go to the
// QuessaPro transport.

#include "app/ModelRegistry.h"
#include "models/quessa_pro/QuessaProDataManager.h"
#include "models/quessa_pro/QuessaProUpdateVC.h"

#include "device/DeviceHub.h"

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
    .registerPages = [] { QuessaProUpdateVC::registerPage(); },
    .attachToHub =
        [](DeviceHub &hub) {
            QuessaProDataManager::shared().setHub(&hub);
            hub.registerDataManager(DataManagerFamily::QuessaPro, [](const QByteArray &report) {
                QuessaProDataManager::shared().handleInputReport(report);
            });
        },
});

} // namespace

// The Ilvane and the IlvanePlus, with their receivers, on the home page:
// plain title and picture, and the firmware page alone; closing it reads
// the device list again. Their reports go to the IlvanePlus transport.
// A shown IlvanePlus or Ilvane controller is asked its edition, which
// chooses the card's picture.

#include "app/ModelRegistry.h"
#include "models/ilvane/IlvanePlusDataManager.h"
#include "models/ilvane/IlvanePlusUpdateVC.h"

#include "device/DeviceHub.h"

namespace {

using Page = ModelDescriptor::Page;

void ilvaneQueryEdition(const std::shared_ptr<HomeQuery> &ctx)
{
    IlvanePlusDataManager::shared().showEditionOnCard(ctx);
}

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
    .query = ilvaneQueryEdition,
    .titleStep = true,
    .registerPages = [] { IlvanePlusUpdateVC::registerPage(); },
    .attachToHub =
        [](DeviceHub &hub) {
            IlvanePlusDataManager::shared().setHub(&hub);
            hub.registerDataManager(DataManagerFamily::IlvanePlus, [](const QByteArray &report) {
                IlvanePlusDataManager::shared().handleInputReport(report);
            });
        },
});

} // namespace

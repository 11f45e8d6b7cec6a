// The older 2.4 GHz receivers (Corvat, Obrin, Ombrel and Merrow receivers):
// their card offers the firmware update through the legacy receiver pages.

#include "app/ModelRegistry.h"
#include "models/legacy_receivers/LegacyReceiverPages.h"
#include "models/legacy_receivers/ObrinUpdateManager.h"

#include "device/DeviceHub.h"

namespace {

using Page = ModelDescriptor::Page;

const bool registeredLegacyReceiversModel = ModelRegistry::add({
    .name = QStringLiteral("legacy-receivers"),
    .kinds = {DeviceType::CorvatReceiver, DeviceType::ObrinExtense, DeviceType::ObrinReceiver,
              DeviceType::OmbrelReceiver, DeviceType::Merrow, DeviceType::MerrowXbox},
    .configPage = {},
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage =
        [](const HomeEntry &e) {
            return std::optional<Page>(Page{e.device == DeviceType::CorvatReceiver ? QStringLiteral("RRRRRRVC")
                                                                                    : QStringLiteral("ReceiverUpdateOldFuncVC")});
        },
    .cardButtons = ModelRegistry::firmwareOnlyCard(),
    // The Corvat receiver's key reports are switched off while its card is
    // shown (the switch sends nothing to kinds without one).
    .query =
        [](const std::shared_ptr<HomeQuery> &q) {
            if (q->entry().device == DeviceType::CorvatReceiver && q->hub())
                q->hub()->sendKeyReportingSwitch(q->entry(), true);
        },
    .titleStep = true,
    .registerPages = registerLegacyReceiverPages,
    // The Obrin kit's reports go to its updater.
    .attachToHub =
        [](DeviceHub &hub) {
            hub.registerDataManager(DataManagerFamily::ObrinUpdate, [](const QByteArray &report) {
                ObrinUpdateManager::shared().handleInputReport(report);
            });
        },
});

} // namespace

// The Harnel family on the home page: the HarnelBlue, the wireless and
// wired Harnel of the Yorren edition, its receiver and the wireless
// controller's bootloader, firmware only. The HarnelBlue and the
// bootloader update through the Bluetooth firmware page, the others through
// the Yorren page; the HarnelBlue is asked for its version while shown (the
// answer is not used). The Bluetooth module's reports go to its manager.

#include "app/ModelRegistry.h"
#include "models/harnel/HarnelBlueToothManager.h"
#include "models/harnel/HarnelBlueToothVC.h"
#include "models/harnel/YorrenVC.h"

#include "device/DeviceHub.h"

namespace {

using Page = ModelDescriptor::Page;

const bool registeredHarnelFamily = ModelRegistry::add({
    .name = QStringLiteral("harnel"),
    .kinds = {DeviceType::HarnelBlue, DeviceType::CorvatWirelessBoot, DeviceType::CorvatWireless,
              DeviceType::CorvatWire, DeviceType::CorvatWirelessReceiver},
    .configPage = {},
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage =
        [](const HomeEntry &e) {
            const bool bluetooth = HarnelBlueToothVC::servesHarnelKind(e.device);
            return std::optional<Page>(
                Page{bluetooth ? QStringLiteral("HarnelBlueToothVC") : QStringLiteral("YorrenVC")});
        },
    .cardButtons = ModelRegistry::firmwareOnlyCard(),
    .query =
        [](const std::shared_ptr<HomeQuery> &q) {
            if (q->entry().device == DeviceType::HarnelBlue && q->hub())
                q->hub()->sendControllerHeader({0xC1}, ModelRegistry::logQueryEnd("HarnelBlue version"));
        },
    .titleStep = true,
    .registerPages =
        [] {
            HarnelBlueToothVC::registerPage();
            YorrenVC::registerPage();
        },
    .attachToHub =
        [](DeviceHub &hub) {
            HarnelBlueToothManager::shared().setHub(&hub);
            hub.registerDataManager(DataManagerFamily::HarnelBlue, [](const QByteArray &report) {
                HarnelBlueToothManager::shared().handleInputReport(report);
            });
        },
});

} // namespace

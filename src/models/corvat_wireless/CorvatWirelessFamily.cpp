// The Corvat wireless controllers, their receiver and the HarnelBlue on the
// home page: firmware only. The HarnelBlue and the wireless bootloader
// update through the Bluetooth firmware page, the others through the
// Yorren page; the HarnelBlue is asked for its version while shown.

#include "app/ModelRegistry.h"

namespace {

using Page = ModelDescriptor::Page;

const bool registeredCorvatWirelessFamily = ModelRegistry::add({
    .name = QStringLiteral("corvat-wireless"),
    .kinds = {DeviceType::HarnelBlue, DeviceType::CorvatWirelessBoot, DeviceType::CorvatWireless,
              DeviceType::CorvatWire, DeviceType::CorvatWirelessReceiver},
    .configPage = {},
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage =
        [](const HomeEntry &e) {
            const bool bluetooth = e.device == DeviceType::HarnelBlue || e.device == DeviceType::CorvatWirelessBoot;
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
    .registerPages = {},
    .attachToHub = {},
});

} // namespace

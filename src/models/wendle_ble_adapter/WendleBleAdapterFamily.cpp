// The Wendle Bluetooth adapter and its bootloader on the home page: the
// adapter's configuration needs newer firmware (the button says so), the
// bootloader's opens its file manager; both update through the legacy
// receiver update page.

#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "models/legacy_receivers/ReceiverUpdateOldFuncVC.h"
#include "models/wendle_ble_adapter/SWendleDataManager.h"
#include "models/wendle_ble_adapter/SWendleFileManagerVC.h"

#include <QPointer>

namespace {

using Page = ModelDescriptor::Page;

const bool registeredWendleBleAdapterFamily = ModelRegistry::add({
    .name = QStringLiteral("wendle-ble-adapter"),
    .kinds = {DeviceType::S_WendleBleAdapter, DeviceType::S_WendleBleAdapterBoot},
    .configPage =
        [](const HomeEntry &e) {
            if (e.device == DeviceType::S_WendleBleAdapterBoot)
                return Page{QStringLiteral("SWendleFileManagerVC")};
            return Page{.pageClass = QStringLiteral("SWendleFileManagerVC"),
                        .open = [](const std::shared_ptr<PageOpening> &opening) {
                            opening->stay(QStringLiteral("请将固件更新到最新版本"));
                        }};
        },
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{QStringLiteral("ReceiverUpdateOldFuncVC")}),
    .cardButtons = ModelRegistry::configCardUnless({}),
    .query = {},
    .titleStep = true,
    .registerPages =
        [] {
            PageFactory::registerPage(QStringLiteral("SWendleFileManagerVC"), [] { return new SWendleFileManagerVC; });
            // The legacy receiver page shows the adapter's step guide.
            ReceiverUpdateOldFuncVC::wendleGuideFactory = [](QWidget *page) -> QWidget * {
                auto *guide = new SWendleGuideShowView(page);
                QPointer<SWendleGuideShowView> self(guide);
                guide->dismissHandler = [self] {
                    if (self)
                        self->deleteLater();
                };
                return guide;
            };
        },
    .attachToHub = [](DeviceHub &hub) { SWendleDataManager::of(&hub); },
});

} // namespace

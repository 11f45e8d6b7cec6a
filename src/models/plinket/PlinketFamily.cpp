// The Plinket and PlinketXbox arcade controllers, their receiver and their
// bootloaders on the home page: the controller's card opens its profile
// page (on USB only) and its firmware page; the receiver and the
// bootloaders show the firmware button alone. The family's data manager
// takes every report of theirs the hub hands to it.

#include "app/DeviceHubPort.h"
#include "app/ModelRegistry.h"
#include "models/plinket/PlinketDataManager.h"

namespace {

using Page = ModelDescriptor::Page;
using T = DeviceType;

const bool registeredPlinketFamily = ModelRegistry::add({
    .name = QStringLiteral("Plinket"),
    .kinds = {T::S_Plinket, T::S_PlinketBoot, T::S_PlinketReceiver, T::S_PlinketReceiverBoot},
    .configPage =
        [](const HomeEntry &e) -> std::optional<Page> {
            if (e.device != T::S_Plinket)
                return std::nullopt;
            return Page{.pageClass = QStringLiteral("PlinketXboxConfigVC"), .usbOnly = true};
        },
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(
        Page{.pageClass = QStringLiteral("PlinketUpdateVC"), .refreshHomeOnReturn = true}),
    .cardButtons = ModelRegistry::configCardUnless({T::S_PlinketBoot, T::S_PlinketReceiver, T::S_PlinketReceiverBoot}),
    .query =
        [](const std::shared_ptr<HomeQuery> &ctx) {
            if (ctx->entry().device != T::S_Plinket)
                return;
            // The card shown again: the controller's mode is what its
            // configuration said, not the entry's (it has none).
            if (PlinketDataManager *dm = PlinketDataManager::of(nullptr); dm && ctx->hub())
                if (const auto mode = dm->modeOf(ctx->entry().deviceId))
                    ctx->hub()->setCurrentPlatform(int(*mode));
            ctx->showConnection(ctx->entry().isUSB());
        },
    .titleStep = true,
    .registerPages = {},
    .attachToHub = [](DeviceHub &hub) { PlinketDataManager::of(&hub); },
    .bootAnswer = {},
});

} // namespace

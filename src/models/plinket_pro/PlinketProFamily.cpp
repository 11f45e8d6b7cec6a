// The PlinketPro arcade controller on the home page: its edition comes from
// its version record, "配置" reads the configuration block under the loading
// overlay and opens the function page with slot 0, "设置" opens its settings
// page and "固件" its update page (controller, receiver and their boot
// modes). Its input reports all go to the PlinketPro transport.

#include "app/ModelRegistry.h"
#include "models/plinket_pro/PlinketProConfigManager.h"
#include "models/plinket_pro/PlinketProDataManager.h"
#include "models/plinket_pro/PlinketProFunctionVC.h"
#include "models/plinket_pro/PlinketProSession.h"

#include "device/DevVersion.h"
#include "device/GamepadManager.h"
#include "device/DeviceHub.h"
#include "gamepad/KSaveGamepadData.h"
#include "platform/Localizer.h"
#include "platform/Logging.h"

#include <QPointer>

namespace {

using Page = ModelDescriptor::Page;
using T = DeviceType;

void plinketProQuery(const std::shared_ptr<HomeQuery> &ctx)
{
    // The descriptor below gives boot and receiver cards this same query; for those it ends here,
    // before the connection is shown or a request sent.
    if (ctx->entry().device != T::S_PlinketPro)
        return;
    ctx->showConnection(ctx->entry().isUSB());
    // Asked of the card's own controller, whichever card is shown when it goes.
    PlinketProDataManager &transport = PlinketProDataManager::shared();
    DeviceHub *hub = transport.hub();
    const auto controller = hub ? hub->entryController(T::S_PlinketPro, ctx->entry().deviceId) : nullptr;
    // The completion holds the context by shared pointer, which keeps it alive until the answer or
    // the failure arrives, even if the home page drops it first.
    transport.sendUpdate(controller, QByteArray(1, char(0x21)), true, [ctx](const auto &result) {
        if (!result) {
            debugLog() << "PlinketPro version query ended:" << result.error();
            return;
        }
        // The answer comes later than the question, and a context no longer current must not
        // change the title and image now on show.
        if (!ctx->isCurrent())
            return;
        // A record that yields no edition leaves the card as it was.
        if (const auto edition = PlinketProSession::editionFromInfo(*result))
            ctx->showTitleAndImage(T::S_PlinketPro, int(*edition));
    });
}

void openFunctionPage(const std::shared_ptr<PageOpening> &opening)
{
    // The overlay goes up before the read starts and comes down first in the completion, so
    // neither the error nor the page appears beneath it.
    opening->cover();
    PlinketProSession::open([opening](const std::expected<void, QString> &result) {
        opening->uncover();
        if (!result) {
            opening->stay(result.error());
            return;
        }
        opening->present(QStringLiteral("PlinketProFunctionVC"), false);
    });
}

// Registration is a side effect of initialising this constant, whose value nothing reads; no call
// from elsewhere is needed.
const bool registeredPlinketProFamily = ModelRegistry::add({
    .name = QStringLiteral("plinketpro"),
    .kinds = {T::S_PlinketPro, T::S_PlinketProBoot, T::S_PlinketProReceiver, T::S_PlinketProReceiverBoot},
    .configPage =
        [](const HomeEntry &e) -> std::optional<Page> {
            if (e.device != T::S_PlinketPro)
                return std::nullopt;
            Page p{QStringLiteral("PlinketProFunctionVC")};
            // Routes opening through the configuration read, so the page is presented only after
            // that read succeeds.
            p.open = openFunctionPage;
            return p;
        },
    .secondConfigPage = {},
    .settingPage =
        [](const HomeEntry &e) -> std::optional<Page> {
            if (e.device != T::S_PlinketPro)
                return std::nullopt;
            return Page{QStringLiteral("PlinketProSettingVC")};
        },
    .updatePage =
        [](const HomeEntry &) -> std::optional<Page> {
            Page p{QStringLiteral("PlinketProUpdateVC")};
            p.refreshHomeOnReturn = true;
            return p;
        },
    .cardButtons =
        [](DeviceType addressed, const HomeEntry &) -> QList<ModelDescriptor::CardButton> {
            // The receiver is tested first because it would also pass the next test, which adds
            // the configuration button.
            if (addressed == T::S_PlinketProReceiver)
                return {ModelRegistry::firmwareButton()};
            if (addressed != T::S_PlinketPro)
                return {ModelRegistry::configButton(), ModelRegistry::firmwareButton()};
            return {ModelRegistry::configButton(), ModelRegistry::firmwareButton(),
                    {ModelDescriptor::Button::Setting, L(QStringLiteral("设置")), QStringLiteral("set_home")}};
        },
    .query = plinketProQuery,
    .titleStep = true,
    .registerPages = [] { PlinketProFunctionVC::registerPage(); },
    .attachToHub =
        [](DeviceHub &hub) {
            // The version query looks up its controller through this hub; until it is set, the
            // query has only a null controller to send to.
            PlinketProDataManager::shared().setHub(&hub);
            hub.registerDataManager(DataManagerFamily::PlinketPro, [](const QByteArray &report) {
                PlinketProDataManager::shared().handleInputReport(report);
            });
        },
});

} // namespace

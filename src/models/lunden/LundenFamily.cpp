// The Lunden controller, its receiver, dock and bootloaders on the home
// page. The controller's edition comes from its own answer (its plain title
// only when it stays silent); its configuration page opens after the
// data-updated request, for the platform chosen on the card; every kind of
// the family updates through the Lunden firmware page.

#include "device/DeviceHub.h"
#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "models/lunden/LundenFunctionVC.h"
#include "models/lunden/LundenUpdateVC.h"
#include "models/lunden/LundenConfigVC.h"
#include "platform/Localizer.h"

#include <QPointer>

namespace {

using Page = ModelDescriptor::Page;

constexpr quint16 kCmdDataUpdated = 0x13;
constexpr int kEditionIndexWireless = 22; // in the flash read answer
constexpr int kEditionIndexUSB = 50;      // in the boot information answer

using ModelRegistry::logQueryEnd;

void queryController(const std::shared_ptr<HomeQuery> &ctx)
{
    DeviceHubPort *hub = ctx->hub();
    if (!hub)
        return;
    hub->sendControllerHeader({0xC1}, logQueryEnd("Lunden version"));
    auto answered = std::make_shared<bool>(false);
    // The edition is read from the answer to the request itself, from the
    // controller it was written to.
    const auto edition = [ctx, answered](int index) {
        return ModelRegistry::onAnswer("Lunden edition", [ctx, answered, index](const QByteArray &report) {
            if (!ctx->isCurrent() || report.size() <= index)
                return;
            *answered = true;
            ctx->showTitleAndImage(DeviceType::Lunden, quint8(report[index]));
        });
    };
    QPointer<DeviceHubPort> port(hub);
    if (!ctx->entry().isUSB()) {
        ctx->later(20, [port, edition] {
            if (port)
                port->sendControllerHeader({0x0B, 0, 32, 32, 0x01017120}, edition(kEditionIndexWireless));
        });
    } else {
        ctx->later(20, [port, edition] {
            if (port)
                port->sendControllerHeader({0xC0}, edition(kEditionIndexUSB));
        });
    }
    ctx->later(1020, [ctx, answered] {
        if (!*answered)
            ctx->showTitleAndImage(DeviceType::Lunden, 0);
    });
}

// The configuration page, with the controller addressed on `platform`
// (the card's first button: an X-input controller is configured as a
// Switch one); the page opens whatever the controller answers.
Page configPage(int platform, int realPlatform)
{
    Page p{QStringLiteral("LundenConfigVC")};
    p.prepare = [platform, realPlatform](DeviceHubPort &hub) {
        hub.setCurrentPlatform(platform);
        hub.setLundenRealPlatform(realPlatform);
        hub.sendControllerCommand(kCmdDataUpdated, 0, {}, logQueryEnd("data updated"));
    };
    return p;
}

// The card follows the controller's platform: Switch (and Windows for an
// X-input controller), or mobile devices for a D-input one; a wireless
// X-input controller cannot be updated.
QList<ModelDescriptor::CardButton> cardButtons(DeviceType, const HomeEntry &e)
{
    using B = ModelDescriptor::Button;
    const ModelDescriptor::CardButton switchButton{B::Config, QStringLiteral("Switch"), QStringLiteral("mode_switch")};
    const ModelDescriptor::CardButton windowsButton{B::SecondConfig, QStringLiteral("Windows"),
                                                    QStringLiteral("mode_windows")};
    if (e.platform == PlatformCode::xinputMode && e.connectionType == ConnectionType::wireless)
        return {switchButton, windowsButton};
    if (e.platform == PlatformCode::xinputMode)
        return {switchButton, windowsButton, ModelRegistry::firmwareButton()};
    if (e.platform == PlatformCode::dinputMode)
        return {{B::Config, L(QStringLiteral("移动设备")), QStringLiteral("mode_mobile")}, ModelRegistry::firmwareButton()};
    return {switchButton, ModelRegistry::firmwareButton()};
}

const bool controllerRegistered = ModelRegistry::add({
    .name = QStringLiteral("lunden"),
    .kinds = {DeviceType::Lunden},
    .configPage =
        [](const HomeEntry &e) {
            const int platform = e.platform == PlatformCode::xinputMode ? PlatformCode::switchMode : e.platform;
            return std::optional<Page>(configPage(platform, e.platform));
        },
    .secondConfigPage =
        [](const HomeEntry &) { return std::optional<Page>(configPage(PlatformCode::xinputMode, PlatformCode::none)); },
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{QStringLiteral("LundenUpdateVC")}),
    .cardButtons = cardButtons,
    .query = queryController,
    .titleStep = false,
    .registerPages = registerLundenConfigPage,
    .attachToHub = {},
});

// The receiver and the bootloaders: plain title; the receiver and the
// bootloader switch key reports off, the dock is asked for its state. A
// controller in its bootloader answers the boot callback with product id
// 0x6009: the hub addresses its bootloader, under the controller's title
// and picture.
void queryOthers(const std::shared_ptr<HomeQuery> &ctx)
{
    DeviceHubPort *hub = ctx->hub();
    switch (ctx->entry().device) {
    case DeviceType::LundenReceiver:
        if (hub)
            hub->sendKeyReportingSwitch(ctx->entry(), true, logQueryEnd("key reporting"));
        return;
    case DeviceType::LundenBootDock:
        if (hub)
            hub->sendControllerHeader({0x21}, logQueryEnd("dock"));
        return;
    case DeviceType::LundenBoot:
        ctx->showBatteryLevel(10, ctx->entry().isUSB());
        if (hub)
            hub->sendKeyReportingSwitch(ctx->entry(), true, logQueryEnd("key reporting"));
        return;
    default:
        return;
    }
}

// The family's firmware page, for every kind.
void registerUpdatePage()
{
    PageFactory::registerPage(QStringLiteral("LundenUpdateVC"), [] { return new LundenUpdateVC; });
    LundenFunctionVC::registerPage();
}

const bool othersRegistered = ModelRegistry::add({
    .name = QStringLiteral("lunden-receiver-and-boot"),
    .kinds = {DeviceType::LundenReceiver, DeviceType::LundenReceiverBoot, DeviceType::LundenBootDock,
              DeviceType::LundenBoot},
    .configPage = {},
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{QStringLiteral("LundenUpdateVC")}),
    .cardButtons = ModelRegistry::firmwareOnlyCard(),
    .query = queryOthers,
    .titleStep = true,
    .registerPages = registerUpdatePage,
    .attachToHub = {},
    .bootAnswer = ModelDescriptor::BootAnswer{0x6009, DeviceType::LundenBoot, QStringLiteral("Lunden"),
                                              QStringLiteral("lunden")},
});

} // namespace

// The S_Gassin controller, its receiver and bootloader on the home page.
// The controller is asked for its work mode (mode 0 is Switch mode: its
// card then offers the Switch configuration and the firmware only) and,
// on USB, for its version; its configuration pages open once the
// controller has taken its configuration platform.

#include "device/DeviceHub.h"
#include "app/ModelRegistry.h"
#include "device/DevVersion.h"
#include "models/gassin/SGassinConfigVC.h"
#include "models/gassin/SGassinUpdateVC.h"

#include <QPointer>

namespace {

using Page = ModelDescriptor::Page;
using A = DeviceHubPort::Answer;

constexpr quint16 kCmdSetConfigPlatform = 0x14;

using ModelRegistry::logQueryEnd;

using ModelRegistry::hundredthsText;

void gassinQueryController(const std::shared_ptr<HomeQuery> &ctx)
{
    DeviceHubPort *hub = ctx->hub();
    if (!hub)
        return;
    const HomeEntry entry = ctx->entry();
    hub->setAnswerHandler(A::WorkMode, [ctx, entry](quint16, quint16 mode, const QByteArray &) {
        if (!ctx->isCurrent() || mode != 0)
            return;
        HomeEntry jump = entry;
        jump.isSwitchJump = true;
        ctx->showCard(jump);
    });
    hub->sendControllerPacket(QByteArray::fromHex("04050100"), true, false, {}, logQueryEnd("work mode"));
    if (entry.isUSB()) {
        // The version is read from the answer to this request, from the
        // controller it was written to.
        hub->sendControllerHeader({0x100}, ModelRegistry::onAnswer("S_Gassin version", [ctx](const QByteArray &r) {
            if (!ctx->isCurrent())
                return;
            if (const auto rec = readDevVersion(DeviceHubPort::answerPayload(r)))
                ctx->checkFirmwareUpdate(hundredthsText(rec->mainVersion));
        }));
        ctx->showBatteryLevel(10, true);
    }
    QPointer<DeviceHubPort> port(hub);
    ctx->later(1000, [port] {
        if (port)
            port->sendControllerHeader({8, 0, 4, 4, 0}, logQueryEnd("product id"));
    });
}

void query(const std::shared_ptr<HomeQuery> &ctx)
{
    switch (ctx->entry().device) {
    case DeviceType::S_Gassin:
        gassinQueryController(ctx);
        return;
    case DeviceType::S_GassinReceiver:
    case DeviceType::S_GassinBoot:
        if (ctx->hub())
            ctx->hub()->sendKeyReportingSwitch(ctx->entry(), true, logQueryEnd("key reporting"));
        return;
    default:
        return;
    }
}

// The controller is switched to its configuration platform first; the page
// opens on its answer. While it is awaited the home page is covered; any
// other end uncovers it with a message.
void openOnConfigPlatform(const std::shared_ptr<PageOpening> &opening)
{
    DeviceHubPort *hub = opening->hub();
    if (!hub)
        return;
    opening->cover();
    hub->sendControllerCommand(kCmdSetConfigPlatform, 0, {}, [opening](DeviceHubPort::Outcome outcome, const QByteArray &) {
        opening->uncover();
        using O = DeviceHubPort::Outcome;
        if (outcome == O::Answered || outcome == O::NoDevice) {
            // Without a controller there is nothing to ask: the page opens.
            if (outcome == O::NoDevice || opening->stillShown())
                opening->present(QStringLiteral("SGassinConfigVC"), true);
            return;
        }
        opening->stay(QStringLiteral("设备没有响应，请重新连接后再试"));
    });
}

// The configuration page for the controller addressed on `platform`.
ModelDescriptor::PageFor configPageOn(int platform)
{
    return [platform](const HomeEntry &e) -> std::optional<Page> {
        if (e.device != DeviceType::S_Gassin)
            return std::nullopt;
        Page p{QStringLiteral("SGassinConfigVC")};
        p.prepare = [platform](DeviceHubPort &hub) { hub.setCurrentPlatform(platform); };
        p.open = openOnConfigPlatform;
        return p;
    };
}

const bool registeredGassinFamily = ModelRegistry::add({
    .name = QStringLiteral("gassin"),
    .kinds = {DeviceType::S_Gassin, DeviceType::S_GassinBoot, DeviceType::S_GassinReceiver},
    .configPage = configPageOn(PlatformCode::switchMode),
    .secondConfigPage = configPageOn(PlatformCode::xinputMode),
    .settingPage = {},
    .updatePage =
        [](const HomeEntry &e) {
            Page p{QStringLiteral("SGassinUpdateVC")};
            p.usbOnly = e.device != DeviceType::S_GassinReceiver;
            p.refreshHomeOnReturn = true;
            return std::optional<Page>(p);
        },
    .cardButtons =
        [](DeviceType addressed, const HomeEntry &e) {
            using B = ModelDescriptor::Button;
            if (addressed != DeviceType::S_Gassin)
                return QList<ModelDescriptor::CardButton>{ModelRegistry::firmwareButton()};
            QList<ModelDescriptor::CardButton> set{{B::Config, QStringLiteral("Switch"), QStringLiteral("mode_switch")}};
            if (!e.isSwitchJump)
                set.append({B::SecondConfig, QStringLiteral("Windows"), QStringLiteral("mode_windows")});
            set.append(ModelRegistry::firmwareButton());
            return set;
        },
    .query = query,
    .titleStep = true,
    .registerPages =
        [] {
            registerSGassinUpdatePage();
            SGassinConfigVC::registerPages();
        },
    .attachToHub = {},
});

} // namespace

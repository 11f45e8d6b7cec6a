// The Corvat controller on the home page: its edition, firmware version and
// battery come from its own answers (no plain title first), its
// configuration page is opened after the data-updated request, its firmware
// page serves the controller and its bootloader.

#include "device/DeviceHub.h"
#include "app/ModelRegistry.h"
#include "models/corvat/CorvatUpdateVC.h"
#include "device/GamepadManager.h"
#include "device/KeyboardMapping.h"
#include "models/corvat/CorvatConfigVC.h"
#include "models/corvat/CorvatFunctionVC.h"
#include "models/corvat/CorvatProfile.h"
#include "kit/KOpenConfigView.h"
#include "platform/Logging.h"

#include <QPointer>

namespace {

using Page = ModelDescriptor::Page;

constexpr quint16 kCorvatCmdDataUpdated = 0x13;
constexpr quint16 kCmdVostReadGamepadConfig = 0x121;

using ModelRegistry::hundredthsText;

// Only requests that ended without their answer are worth a line.
void logEnd(DeviceHubPort::Outcome outcome, const QByteArray &)
{
    if (outcome != DeviceHubPort::Outcome::Answered && outcome != DeviceHubPort::Outcome::NoDevice)
        debugLog() << "Corvat query ended:" << outcome;
}

// The edition answer to 00 21 01: 02 22 ...
bool isEditionAnswer(const QByteArray &r)
{
    return r.size() >= 9 && quint8(r.at(0)) == 0x02 && quint8(r.at(1)) == 0x22;
}

// The version answer: the battery and version record (battery, firmware
// version x 100, edition); nothing when too short.
std::optional<KeyboardConfig> readVersionInfo(const QByteArray &data)
{
    const auto record = KeyboardConfig::fromBytes(data);
    if (!record) {
        debugLog() << "Error: Data too short (" << data.size() << " bytes, expected 6)";
        return std::nullopt;
    }
    return *record;
}

// The connected controller's variant (2 "m", 3 "x", else the standard
// one): the Corvat pages and the configuration overlay's pictures follow it.
void recordVariant(int edition)
{
    CorvatProfile::setVariant(edition);
    // The edition as recorded (0, never answered, reads as the standard 1).
    KOpenConfigView::typeCobbetProvider = [] {
        const int recorded = GamepadManager::shared().corvatEditionNumber;
        return recorded == 0 ? 1 : recorded;
    };
}

void corvatQuery(const std::shared_ptr<HomeQuery> &ctx)
{
    DeviceHubPort *hub = ctx->hub();
    if (!hub || ctx->entry().device != DeviceType::Corvat)
        return;
    const bool isUSB = ctx->entry().isUSB();
    // Each answer is read from the answer to its own request, from the
    // controller it was written to, and taken only while this query is the
    // home page's current one.
    if (isUSB)
        hub->sendControllerPacket(QByteArray::fromHex("002101"), true, true, isEditionAnswer,
                                  [ctx](DeviceHubPort::Outcome outcome, const QByteArray &report) {
            logEnd(outcome, report);
            const QByteArray data = report.mid(2, 5);
            if (outcome != DeviceHubPort::Outcome::Answered || !ctx->isCurrent() || data.size() < 5)
                return;
            const int edition = quint8(data[4]);
            recordVariant(edition);
            ctx->showTitleAndImage(DeviceType::Corvat, edition);
            ctx->checkFirmwareUpdate(hundredthsText(quint8(data[0])));
        });
    QPointer<DeviceHubPort> port(hub);
    ctx->later(100, [port] {
        if (port)
            port->sendControllerHeader({0xC1}, logEnd);
    });
    if (isUSB)
        ctx->showBatteryLevel(10, true);
    else
        hub->sendControllerCommand(kCmdVostReadGamepadConfig, 0, {},
                                   [ctx, isUSB](DeviceHubPort::Outcome outcome, const QByteArray &report) {
            logEnd(outcome, report);
            if (outcome != DeviceHubPort::Outcome::Answered || !ctx->isCurrent())
                return;
            const auto v = readVersionInfo(report.mid(18, 6));
            if (!v)
                return;
            ctx->checkFirmwareUpdate(hundredthsText(int(v->version)));
            recordVariant(v->type);
            ctx->showTitleAndImage(DeviceType::Corvat, v->type);
            ctx->showBatteryLevel(v->battery, isUSB);
        });
}

const bool registeredCorvatFamily = ModelRegistry::add({
    .name = QStringLiteral("corvat"),
    .kinds = {DeviceType::Corvat, DeviceType::CorvatBoot},
    .configPage =
        [](const HomeEntry &e) -> std::optional<Page> {
            if (e.device != DeviceType::Corvat)
                return std::nullopt;
            Page p{QStringLiteral("CorvatConfigVC")};
            p.prepare = [](DeviceHubPort &hub) { hub.sendControllerCommand(kCorvatCmdDataUpdated, 0, {}, logEnd); };
            return p;
        },
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{QStringLiteral("CorvatUpdateVC")}),
    .cardButtons = ModelRegistry::configCardUnless({DeviceType::CorvatBoot}),
    .query = corvatQuery,
    .titleStep = false,
    .registerPages =
        [] {
            registerCorvatConfigPage();
            CorvatFunctionVC::registerPage();
            registerCorvatUpdatePage();
        },
    .attachToHub = {},
});

} // namespace

// The S_Orlet controllers and their bootloaders on the home page. The
// controller's version comes from its list entry (or, in D-input mode, from
// its version query); its stick check opens only on firmware 1.04 or later,
// which the controller is asked for when the button is pressed.

#include "app/ModelRegistry.h"
#include "kit/PageFactory.h"
#include "models/orlet/OrletStickCheckPages.h"
#include "models/orlet/OrletUpdateVC.h"
#include "models/orlet/SOrletJoyDataManager.h"
#include "models/orlet/SOrletManager.h"
#include "device/DevVersion.h"
#include "device/GamepadDevice.h"
#include "device/DeviceHub.h"
#include "device/KDeviceManager.h"
#include "platform/Localizer.h"

#include <QPointer>

namespace {

using Page = ModelDescriptor::Page;

// Versions are compared as whole hundredths: 1.04 is 104, so 103 is refused and 104 is accepted.
constexpr int kFirstCheckVersion = 104; // the stick check needs 1.04

using ModelRegistry::logQueryEnd;

using ModelRegistry::hundredthsText;

// The version query; nothing when the controller did not answer or its
// answer holds no version record.
void queryVersion(DeviceHubPort &hub, std::function<void(std::optional<DevVersion>)> done)
{
    // The controller's manager asks (81 05 21) when the hub has one; it ends
    // the request once, with the answer or nothing.
    DeviceHub *h = DeviceHub::shared();
    // The manager is used only while a connected gamepad is present, has not been removed, and the
    // addressed kind is S_Orlet. In any other state the request goes out through the port below.
    const bool addressed = h && h->connectedGamepadDevice && !h->connectedGamepadDevice->isRemoved()
                           && KDeviceManager::shared().connectedDevice == DeviceType::S_Orlet;
    if (addressed)
        if (auto *manager = h->findChild<SOrletManager *>(QString(), Qt::FindDirectChildrenOnly)) {
            // The answer is passed on as a parsed record or as nothing. The return after this call
            // matters: without it the same question would be sent twice and done called twice.
            manager->getVersion([done](std::optional<QByteArray> bytes) {
                done(bytes ? readDevVersion(*bytes) : std::nullopt);
            });
            return;
        }
    // Reached when the controller is not addressed or the hub has no manager. The predicate
    // accepts a reply only if versionBytes() finds a version in it, so other traffic is not taken
    // for the answer.
    hub.sendControllerPacket(QByteArray(1, 0x21), true, true,
                             [](const QByteArray &r) { return SOrletManager::versionBytes(r).has_value(); },
                             [done](DeviceHubPort::Outcome outcome, const QByteArray &answer) {
        if (outcome != DeviceHubPort::Outcome::Answered) {
            done(std::nullopt);
            return;
        }
        // The predicate only tells that the bytes are there, so they are extracted again here. The
        // record itself may still fail to parse, in which case done gets nothing.
        const auto bytes = SOrletManager::versionBytes(answer);
        done(bytes ? readDevVersion(*bytes) : std::nullopt);
    });
}

// Fills in a card on the home page. Outside D-input mode the version is already in the entry, so
// the update check runs at once; in D-input mode it waits for the controller's answer. The battery
// level does not wait for either.
void orletQuery(const std::shared_ptr<HomeQuery> &ctx)
{
    const HomeEntry entry = ctx->entry();
    // The joystick kinds belong to the same family and share this function, but nothing is asked
    // for them.
    if (entry.device != DeviceType::S_Orlet && entry.device != DeviceType::S_OrletBoot)
        return;
    DeviceHubPort *hub = ctx->hub();
    if (entry.platform != PlatformCode::dinputMode) {
        ctx->checkFirmwareUpdate(hundredthsText(entry.version));
        // The controller's input-report mode; asked again 2 s later while
        // its card is still shown.
        static const QByteArray mode = QByteArray::fromHex("010C00000000000000003001");
        if (hub)
            hub->sendControllerShortReport(mode, logQueryEnd("Orlet report mode"));
        // The hub may be destroyed during the two seconds. A QPointer then turns null, and the
        // delayed call sends nothing.
        QPointer<DeviceHubPort> port(hub);
        ctx->later(2000, [port] {
            if (port)
                port->sendControllerShortReport(mode, logQueryEnd("Orlet report mode"));
        });
    } else if (hub) {
        // Capturing ctx keeps the query alive until the answer comes. By then another card may be
        // shown, so isCurrent() is tested before the result is used; without a version no update
        // check is made.
        queryVersion(*hub, [ctx](std::optional<DevVersion> rec) {
            if (ctx->isCurrent() && rec)
                ctx->checkFirmwareUpdate(hundredthsText(rec->mainVersion));
        });
    }
    ctx->showBatteryLevel(10, entry.isUSB());
}

// Ends an opening either by presenting the page or by staying with a message. The version is asked
// at this moment, so the answer arrives later and the work continues in callbacks that keep the
// opening alive.
void openStickCheck(const std::shared_ptr<PageOpening> &opening)
{
    DeviceHubPort *hub = opening->hub();
    if (!hub)
        return opening->stay(QStringLiteral("设备没有响应，请重新连接后再试"));
    const HomeEntry entry = opening->entry();
    // Runs after the answer, so the hub is fetched again instead of using the pointer taken at the
    // start. The platform is set before the page is presented, so the page finds it in place.
    const auto open = [opening, entry] {
        if (DeviceHubPort *h = opening->hub())
            h->setCurrentPlatform(entry.platform);
        opening->present(QStringLiteral("SWendleJoyStickCheckVC"), false);
    };
    const auto refuse = [opening] { opening->stay(QStringLiteral("请将固件更新到最新版本")); };
    if (entry.platform != PlatformCode::dinputMode) {
        // The bootloader's version is asked with no kind addressed.
        hub->setConnectedDevice(DeviceType::None);
        // The callback first sets the kind back to S_Orlet, before any of its exits. Otherwise a
        // missing answer or an old version would leave the hub with no kind addressed.
        hub->queryBootVersion([opening, open, refuse](std::optional<int> version) {
            if (DeviceHubPort *h = opening->hub())
                h->setConnectedDevice(DeviceType::S_Orlet);
            if (!version) {
                opening->stay(QStringLiteral("设备没有响应，请重新连接后再试"));
                return;
            }
            // A version of exactly 104 opens the page. A missing version was handled above, with a
            // message about the connection and not about updating.
            if (*version >= kFirstCheckVersion)
                open();
            else
                refuse();
        });
        return;
    }
    // In D-input mode the addressed kind is left as it is, because queryVersion() needs S_Orlet
    // there to use the manager.
    queryVersion(*hub, [opening, open, refuse](std::optional<DevVersion> rec) {
        if (!rec) {
            opening->stay(QStringLiteral("设备没有响应，请重新连接后再试"));
            return;
        }
        // mainVersion is in hundredths too, so the same limit applies on both paths.
        if (rec->mainVersion < kFirstCheckVersion)
            refuse();
        else
            open();
    });
}

// The initialiser of this constant does the registering, so it happens as static objects are set
// up and nothing has to call it.
const bool registeredOrletFamily = ModelRegistry::add({
    .name = QStringLiteral("orlet"),
    .kinds = {DeviceType::S_Orlet, DeviceType::S_OrletBoot, DeviceType::S_OrletJoyStick,
              DeviceType::S_OrletJoyStickBoot},
    .configPage =
        [](const HomeEntry &e) -> std::optional<Page> {
            // The single joystick opens its check page without a version test. The bootloader
            // kinds get no configuration page at all.
            if (e.device == DeviceType::S_OrletJoyStick)
                return Page{QStringLiteral("SOrletSingleJoyCheckVC")};
            if (e.device != DeviceType::S_Orlet)
                return std::nullopt;
            Page p{QStringLiteral("SWendleJoyStickCheckVC")};
            // With its own open function the page is not shown directly: openStickCheck decides
            // after the version query.
            p.open = openStickCheck;
            return p;
        },
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = [](const HomeEntry &) {
        Page p{QStringLiteral("OrletUpdateVC")};
        p.refreshHomeOnReturn = true;
        return std::optional<Page>(p);
    },
    .cardButtons =
        [](DeviceType addressed, const HomeEntry &) {
            // The choice follows the addressed kind, not the entry. Whatever is neither the
            // controller nor the joystick, such as a bootloader, is offered the firmware button
            // alone.
            if (addressed != DeviceType::S_Orlet && addressed != DeviceType::S_OrletJoyStick)
                return QList<ModelDescriptor::CardButton>{ModelRegistry::firmwareButton()};
            return QList<ModelDescriptor::CardButton>{
                {ModelDescriptor::Button::Config, L(QStringLiteral("校准")), QStringLiteral("checkJoy")},
                {ModelDescriptor::Button::Firmware, L(QStringLiteral("固件更新")), QStringLiteral("firmware_home")}};
        },
    .query = orletQuery,
    .titleStep = true,
    .registerPages =
        [] {
            // The names must match the strings used for the pages above and in openStickCheck(),
            // since pages are looked up by name.
            PageFactory::registerPage(QStringLiteral("OrletUpdateVC"), [] { return new OrletUpdateVC; });
            PageFactory::registerPage(QStringLiteral("SOrletSingleJoyCheckVC"), [] { return new SOrletSingleJoyCheckVC; });
            PageFactory::registerPage(QStringLiteral("SWendleJoyStickCheckVC"), [] { return new SWendleJoyStickCheckVC; });
        },
    .attachToHub =
        [](DeviceHub &hub) {
            // Called for their effect on the hub. queryVersion() looks for the SOrletManager among
            // the hub's direct children and sends the request itself when there is none.
            SOrletManager::of(&hub);
            SOrletJoyDataManager::of(&hub);
        },
});

} // namespace

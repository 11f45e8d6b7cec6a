// The mouse and its adapter on the home page: the edition's title and
// picture and the firmware check from the mouse's own answers, the mouse's
// configuration page, and the firmware page (the mouse is updated over USB
// only). The mouse core takes the hub's mouse reports.

#include "app/ModelRegistry.h"
#include "models/mouse/MouseManager.h"
#include "platform/Logging.h"

namespace {

using Page = ModelDescriptor::Page;

void queryMouseHome(const std::shared_ptr<HomeQuery> &q)
{
    MouseManager &mouse = MouseManager::shared();
    const HomeEntry entry = q->entry();
    if (entry.device == DeviceType::MouseAdapter) {
        // The receiver: the mouse's activity once, then its own version.
        mouse.readActivity([](const MouseManager::Result<bool> &) {});
        mouse.readReceiverVersion([q](const MouseManager::Result<QString> &v) {
            if (v && q->isCurrent())
                q->checkFirmwareUpdate(*v);
        });
        return;
    }
    mouse.readMouseType([q](const MouseManager::Result<quint8> &t) {
        if (t && q->isCurrent())
            q->showTitleAndImage(DeviceType::Mouse, *t);
    });
    mouse.readMouseVersion([q](const MouseManager::Result<QString> &v) {
        if (!v || !q->isCurrent())
            return;
        debugLog() << "Mouse version " + *v;
        q->checkFirmwareUpdate(*v);
    });
    q->showConnection(entry.connectionType == ConnectionType::usb);
}

const bool registeredMouseFamily = ModelRegistry::add({
    .name = QStringLiteral("mouse"),
    .kinds = {DeviceType::Mouse, DeviceType::MouseAdapter},
    .configPage =
        [](const HomeEntry &e) -> std::optional<Page> {
            if (e.device != DeviceType::Mouse)
                return std::nullopt;
            return Page{QStringLiteral("MouseConfigVC")};
        },
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage =
        [](const HomeEntry &e) {
            Page p{QStringLiteral("MouseUpdateVC")};
            p.usbOnly = e.device == DeviceType::Mouse;
            return std::optional<Page>(p);
        },
    .cardButtons = ModelRegistry::configCardUnless({DeviceType::MouseAdapter}),
    .query = queryMouseHome,
    .titleStep = true,
    .registerPages = {},
    .attachToHub = [](DeviceHub &hub) { MouseManager::shared().attach(&hub); },
});

} // namespace

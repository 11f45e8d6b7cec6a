// The Pavlin keyboards, the older keyboards and their adapter and receiver
// on the home page: plain title and picture (the Pavlin keyboard's picture
// is its edition's artwork); the Pavlin keyboard's
// configuration page opens with its key reports switched off; every kind
// updates through the Pavlin firmware page. (The receiver gets no card of
// its own: the home page leaves it out of the carousel.)

#include "app/ModelRegistry.h"
#include "keyboard/KeyboardCore.h"
#include "keyboard/KeyboardEdition.h"

namespace {

using Page = ModelDescriptor::Page;

const bool registeredPavlinKeyboardFamily = ModelRegistry::add({
    .name = QStringLiteral("pavlin-keyboard"),
    .kinds = {DeviceType::PavlinKeyBoard, DeviceType::Keyboard, DeviceType::KeyboardAdapter,
              DeviceType::PavlinKeyBoardReceiver},
    .configPage =
        [](const HomeEntry &e) -> std::optional<Page> {
            if (e.device != DeviceType::PavlinKeyBoard)
                return std::nullopt;
            Page p{QStringLiteral("PavlinConfigVC")};
            p.keyReportingOffFirst = true;
            return p;
        },
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = ModelRegistry::always(Page{QStringLiteral("PavlinUpdateVC")}),
    .cardButtons = ModelRegistry::configCardUnless({DeviceType::PavlinKeyBoardReceiver}),
    .query =
        [](const std::shared_ptr<HomeQuery> &q) {
            if (q->entry().device == DeviceType::PavlinKeyBoard)
                q->showPicture(KeyBoardType::shared().imgName);
        },
    .titleStep = true,
    .registerPages = {},
    .attachToHub = [](HIDManager &hub) { KeyboardCore::attach(hub); },
});

} // namespace

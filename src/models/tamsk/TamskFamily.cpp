// The Tamsk keyboard, mouse and keyboard adapter with their bootloaders on
// the home page. The keyboard's card offers its super accessories,
// configuration, firmware and settings, the mouse's its configuration and
// firmware, the others firmware only; every kind updates through the Tamsk
// firmware page. The keyboard and mouse show how they are attached, the
// adapter no indicator.

#include "app/ModelRegistry.h"
#include "models/tamsk/STamskConfigVC.h"
#include "models/tamsk/STamskKeyBoardUpdateVC.h"
#include "models/tamsk/STamskPages.h"
#include "models/tamsk/TamskDataManagers.h"

namespace {

using Page = ModelDescriptor::Page;
using T = DeviceType;

// A page `kind` opens (the family's other kinds have none).
ModelDescriptor::PageFor pageOf(DeviceType kind, const QString &pageClass)
{
    return [kind, pageClass](const HomeEntry &e) -> std::optional<Page> {
        if (e.device != kind)
            return std::nullopt;
        return Page{pageClass};
    };
}

const bool registeredTamskFamily = ModelRegistry::add({
    .name = QStringLiteral("tamsk"),
    .kinds = {T::S_TamskKB, T::S_TamskKBBoot, T::S_TamskMouse, T::S_TamskMouseBoot, T::S_TamskKBAdapter,
              T::S_TamskKBAdapterBoot},
    .configPage =
        [](const HomeEntry &e) -> std::optional<Page> {
            if (e.device == T::S_TamskKB)
                return Page{QStringLiteral("STamskKBSuperKeyExtenseVC")};
            if (e.device == T::S_TamskMouse)
                return Page{QStringLiteral("STamskMouseConfigVC")};
            return std::nullopt;
        },
    .secondConfigPage = pageOf(T::S_TamskKB, QStringLiteral("STamskConfigVC")),
    // The settings are kept by the keyboard on its cable only.
    .settingPage =
        [](const HomeEntry &e) -> std::optional<Page> {
            if (e.device != T::S_TamskKB)
                return std::nullopt;
            Page p{QStringLiteral("STamskSettingVC")};
            p.usbOnly = true;
            return p;
        },
    .updatePage = ModelRegistry::always(Page{QStringLiteral("STamskKeyBoardUpdateVC")}),
    .cardButtons =
        [](DeviceType addressed, const HomeEntry &) {
            if (addressed == T::S_TamskKB)
                return ModelRegistry::superAccessoryKeyboardCard();
            if (addressed == T::S_TamskMouse)
                return QList<ModelDescriptor::CardButton>{ModelRegistry::configButton(),
                                                          ModelRegistry::firmwareButton()};
            return QList<ModelDescriptor::CardButton>{ModelRegistry::firmwareButton()};
        },
    .query =
        [](const std::shared_ptr<HomeQuery> &q) {
            const T kind = q->entry().device;
            if (kind == T::S_TamskKB || kind == T::S_TamskMouse)
                q->showConnection(q->entry().isUSB());
            else if (kind == T::S_TamskKBAdapter)
                q->hideIndicators();
        },
    .titleStep = true,
    .registerPages =
        [] {
            STamskConfigVC::registerPage();
            STamskKeyBoardUpdateVC::registerPage();
            STamskPages::registerPages();
        },
    .attachToHub = STamskDataManager::attach,
});

} // namespace

// The Norrow keyboard, its receiver, bootloaders and the wireless Quorl
// sticks on the home page: the keyboard's card offers its super
// accessories, configuration, firmware (over USB only) and settings; the
// others update only, through the keyboard's firmware page.

#include "app/ModelRegistry.h"
#include "models/snorrow/SNorrowKBDataManager.h"
#include "models/snorrow/SNorrowKBUpdateVC.h"

namespace {

using Page = ModelDescriptor::Page;

// A page the keyboard itself opens (its other kinds have none).
ModelDescriptor::PageFor keyboardPage(const QString &pageClass)
{
    return [pageClass](const HomeEntry &e) -> std::optional<Page> {
        if (e.device != DeviceType::S_NorrowKeyBoard)
            return std::nullopt;
        return Page{pageClass};
    };
}

const bool registeredSNorrowFamily = ModelRegistry::add({
    .name = QStringLiteral("norrow-keyboard"),
    .kinds = {DeviceType::S_NorrowKeyBoard, DeviceType::S_NorrowKeyBoardBoot, DeviceType::S_NorrowKeyBoardReceiver,
              DeviceType::S_NorrowKeyBoardReceiverBoot, DeviceType::S_WirelessDualQuorl,
              DeviceType::S_WirelessSingleQuorl, DeviceType::S_WirelessStickQuorl},
    .configPage = keyboardPage(QStringLiteral("SNorrowKBSuperKeyExtenseVC")),
    .secondConfigPage = keyboardPage(QStringLiteral("SNorrowKBConfigVC")),
    .settingPage = keyboardPage(QStringLiteral("SNorrowKBSettingVC")),
    .updatePage =
        [](const HomeEntry &e) {
            Page p{QStringLiteral("SNorrowKBUpdateVC")};
            p.usbOnly = e.device == DeviceType::S_NorrowKeyBoard;
            return std::optional<Page>(p);
        },
    .cardButtons =
        [](DeviceType addressed, const HomeEntry &) {
            if (addressed == DeviceType::S_NorrowKeyBoard)
                return ModelRegistry::superAccessoryKeyboardCard();
            return QList<ModelDescriptor::CardButton>{ModelRegistry::firmwareButton()};
        },
    .query = {},
    .titleStep = true,
    .registerPages = registerSNorrowKBUpdatePage,
    .attachToHub = [](HIDManager &hub) { SNorrowKBDataManager::of(&hub); },
});

} // namespace

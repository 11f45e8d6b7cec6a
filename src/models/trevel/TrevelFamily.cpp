// The Trevel keyboard on the home page: its card offers the profile page
// and the firmware page. Its reply hub joins the device hub at start.

#include "app/ModelRegistry.h"
#include "models/trevel/KeyBoardTrevelDataManager.h"

namespace {

using Page = ModelDescriptor::Page;

const bool registeredTrevelFamily = ModelRegistry::add({
    .name = QStringLiteral("trevel-keyboard"),
    .kinds = {DeviceType::S_TrevelKeyboard},
    .configPage = [](const HomeEntry &) { return std::optional<Page>(Page{QStringLiteral("KeyBoardTrevelConfigVC")}); },
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = [](const HomeEntry &) { return std::optional<Page>(Page{QStringLiteral("KeyBoardTrevelUpdateVC")}); },
    .cardButtons = {},
    .query = {},
    .titleStep = true,
    .registerPages = {},
    .attachToHub = [](DeviceHub &hub) { KeyBoardTrevelDataManager::of(&hub); },
});

} // namespace

// The Plinket and PlinketXbox arcade controllers and their receiver: the
// family's data manager takes every report of theirs the hub hands to it.
// Their home card and pages are still the shell's own.

#include "app/ModelRegistry.h"
#include "models/plinket/PlinketDataManager.h"

namespace {

const bool registered = ModelRegistry::add({
    .name = QStringLiteral("Plinket"),
    .kinds = {},
    .configPage = {},
    .secondConfigPage = {},
    .settingPage = {},
    .updatePage = {},
    .cardButtons = {},
    .query = {},
    .titleStep = true,
    .registerPages = {},
    .attachToHub = [](HIDManager &hub) { PlinketDataManager::of(&hub); },
    .bootAnswer = {},
});

} // namespace

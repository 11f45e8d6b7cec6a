#pragma once

#include "models/corvat/CorvatKeyCatalogue.h"

#include "gamepad/ControllerKeyCatalogue.h"
#include "gamepad/views/ControllerMacroTabPage.h"

#include <QList>
#include <QString>

#include <utility>

// What the shared controller macro tab needs of the Corvat: its keys (the
// one Corvat catalogue the other controller pages walk too), the pictures
// of the controller's variant and the edited slot's bind table.
// The tab registers itself as the Corvat family's macro tab.
namespace CorvatMacroTab {

// The button function a key produces: the KeyMap case its bit index names
// (K_N for the keys with no button bit: Key_N and Key_Star).
KeyMap keyFunction(CorvatKeyType key);

// The front and back pictures for a controller variant (3 and 2 are the
// two Cobbet variants) on `platform`: the back picture shows the
// Bluetooth side in D-input mode, the 2.4G side otherwise.
std::pair<QString, QString> pictures(int typeCobbet, GamepadMode platform);

// The tab's profile for the current platform and variant.
ControllerMacroProfile profile();

} // namespace CorvatMacroTab

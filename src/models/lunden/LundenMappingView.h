#pragma once

#include "models/lunden/LundenKeyCatalogue.h"

#include "gamepad/views/ControllerMappingView.h"

// The Lunden function page's mapping tab: the shared mapping tab over the
// Lunden keys, pictures ("LundenMapping", "LundenbackMapping", "_tr" for
// the second colour) and field profile. Registered as the family's
// lundenMapping tab.
namespace LundenMappingView {

MappingViewProfile profile();
ControllerMappingView *make(QWidget *parent = nullptr);

// The keys the chooser offers when `key` is edited on `platform`: every
// key but the four back keys, the star and the turbo key; the star key
// (and on the Switch the turbo key) only for the star key; under XInput
// the face keys start B, A, Y, X.
QList<LundenKeyType> chooserKeys(LundenKeyType key, GamepadMode platform);
// The controller picture of a side for the controller's colour.
QString pictureName(bool back, int colour);

} // namespace LundenMappingView

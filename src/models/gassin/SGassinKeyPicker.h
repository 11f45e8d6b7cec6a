#pragma once

#include "models/gassin/SGassinKeyCatalogue.h"

#include <QList>

class KeyImageView;
class QWidget;

// The SGassin key picker's offer and key pictures.
namespace SGassinKeyPicker {

// The keys offered when `edited` is mapped, in tile order: the face
// buttons A, B, X, Y on the Switch platform and B, A, Y, X elsewhere (the
// X-input pictures swap them back), then the shoulders, stick presses,
// Select, Start, the direction pad, Home and Key_N (no function). The star
// key adds Key_Star, and on the Switch Key_Turbo.
QList<SGassinKeyType> offeredKeys(SGassinKeyType edited, GamepadMode platform);

// One key's picture as the mapping tab and the picker draw it, on the
// platform GamepadManager holds now; a picker tile of a function key
// (turbo, screenshot) shows its title instead.
KeyImageView *makeKeyPicture(SGassinKeyType key, bool pickerTile, QWidget *parent);

} // namespace SGassinKeyPicker

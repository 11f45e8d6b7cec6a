#pragma once

#include "gamepad/ControllerKeyCatalogue.h"
#include "device/GamepadSlotConfig.h"

// The Lunden controller's keys are the shared controller keys.
using LundenKeyType = ControllerKey;

namespace LundenKeyCatalogue {

constexpr int keyCount = ControllerKeys::keyCount;

// "Key_A"...
QString keyName(LundenKeyType key);
// The display record of a key on `platform`. Under XInput the face keys
// trade picture and function (A with B, X with Y) and keep their titles;
// on the Switch the shoulder keys show their Switch pictures and the star
// key is the screenshot key.
KeyConfigInfo keyConfig(LundenKeyType key, GamepadMode platform);
// The same on GamepadManager's current platform, read at each call.
KeyConfigInfo keyConfig(LundenKeyType key);
// The default function of each key-map position on `platform`, the
// Lunden's own two tables: on the Switch the keys in order with the
// screenshot key at the star position; on every other platform A/B and
// X/Y swapped (mapKeyA holds B, mapKeyB A, mapKeyX Y, mapKeyY X) and the
// turbo key at the star position. (The generic controller slot swaps them
// under XInput alone.)
ControllerKeyCatalogue::DefaultKeys defaultKeys(GamepadMode platform);
// A fresh slot of the Lunden on `platform`: the generic default slot with
// the Lunden's key table.
GamepadSlotConfig defaultSlot(GamepadMode platform);
// The first key producing `function` on `platform`.
std::optional<LundenKeyType> keyProducing(KeyMap function, GamepadMode platform);

// The catalogue as the shared controller pages take it.
const ControllerKeyCatalogue &catalogue();

} // namespace LundenKeyCatalogue

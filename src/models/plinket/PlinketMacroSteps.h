#pragma once

#include "device/GamepadEnums.h"
#include "device/RecordMacroFunRecord.h"
#include "macro/MacroDataModel.h"

#include <QList>
#include <QString>

#include <optional>

// The arcade controllers' conversion between recorder items (button down,
// button up, wait) and the controller's 10-byte steps. It differs from the
// Lunden form (ControllerMacroSteps) in three points:
// - a stick stands in a step as one of eight named positions ("JoyLUp" is
//   the left stick fully up, "JoyRRightDown" the right stick in its lower
//   right corner); any other position has no name;
// - every wait item makes a step, also one of 0 ms (an unreadable wait text
//   is 0 ms, a wait above 65535 ms is 65535 ms);
// - on the way to the device, off the Switch platform "A"/"B" and "X"/"Y"
//   exchange their bits (reading steps back always uses the plain bits).
// The button and diagonal names and bits are those of ControllerMacroSteps;
// the items of one step come in that table's order. Every list of steps
// ends with the release step (no key, both sticks centred, 0 ms).
namespace PlinketMacroSteps {

// A stick position's name ("JoyLUp"...), nothing for the centre and any
// position that is not one of the eight named ones.
std::optional<QString> stickDirectionName(quint16 value, bool left);
// The position of a stick name; the centre for any other text.
quint16 stickValue(const QString &name);
// A button or diagonal name's bits on `platform` (A/B and X/Y exchanged off
// the Switch platform); 0 for any other text.
quint16 keyMask(const QString &name, GamepadMode platform);
// Appends one down (pressed) or up item per named key or diagonal of mask.
void appendKeyItems(quint16 mask, bool pressed, QList<PavlinMacroKeyModel> &into);

QList<PavlinMacroKeyModel> macroItems(const QList<RecordContent> &records);
QList<RecordContent> macroRecords(const QList<PavlinMacroKeyModel> &items, GamepadMode platform);
// The same for the current platform of GamepadManager.
QList<RecordContent> macroRecords(const QList<PavlinMacroKeyModel> &items);

} // namespace PlinketMacroSteps

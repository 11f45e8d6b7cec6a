#pragma once

#include "device/RecordMacroFunRecord.h"
#include "macro/MacroDataModel.h"

#include <QList>
#include <QSet>
#include <QString>

// Conversion between the controller macro recorder's items (button
// pressed, button released, delay) and the controller's 10-byte steps
// ("hold this state for msTimes milliseconds").
namespace ControllerMacroSteps {

// Centre of a stick: x and y 0x7F.
constexpr quint16 kNeutralStick = 0x7F7F;
// Most steps a controller macro holds.
constexpr int kMaxItems = 400;

// The key bits of a controller key name ("A" 0x2000, "LeftUp" 0x0280...);
// 0 for names that carry no bits ("Home", "Turbo", "P1"...) and any other
// name.
quint16 controllerKeyMask(const QString &name);
// The direction names ("Left", "Up"...) of a stick word; only the centre,
// the four edges and the four corners have names.
QSet<QString> controllerStickDirectionNames(quint16 word);

// Items to steps: only delay items make steps (with the keys and sticks
// held at that point); a closing all-released step of 0 ms ends the list.
QList<RecordContent> macroRecords(const QList<PavlinMacroKeyModel> &items);
// Steps to items: the presses and releases between consecutive steps,
// then each step's time as a delay item.
QList<PavlinMacroKeyModel> macroItems(const QList<RecordContent> &records);

} // namespace ControllerMacroSteps

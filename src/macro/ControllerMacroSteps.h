#pragma once

#include "device/RecordMacroFunRecord.h"
#include "macro/MacroDataModel.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <array>

// Conversion between the controller macro recorder's items (button
// pressed, button released, delay) and the controller's 10-byte steps
// ("hold this state for msTimes milliseconds").
namespace ControllerMacroSteps {

// Centre of a stick: x and y 0x7F.
constexpr quint16 kNeutralStick = 0x7F7F;
// Most steps a controller macro holds.
constexpr int kMaxItems = 400;

// A button name and its bits in a step's `keys` mask.
struct KeyBits {
    const char *name;
    quint16 bits;
};

// Every button the controller macro editors name, with its bits (the same
// bits as the button's KeyMap code); the buttons a step cannot carry have
// no bits.
inline constexpr std::array<KeyBits, 24> controllerMacroKeyBits{{
    {"A", 0x2000}, {"B", 0x1000}, {"X", 0x0010}, {"Y", 0x0020},
    {"L1", 0x0400}, {"R1", 0x0800}, {"L2", 0x4000}, {"R2", 0x8000},
    {"Select", 0x0008}, {"Start", 0x0001}, {"L3", 0x0002}, {"R3", 0x0004},
    {"Up", 0x0200}, {"Down", 0x0100}, {"Left", 0x0080}, {"Right", 0x0040},
    {"Home", 0}, {"Turbo", 0}, {"Screenshot", 0}, {"P1", 0},
    {"P2", 0}, {"P3", 0}, {"P4", 0}, {"Star", 0},
}};
// The direction pad's diagonals, named as one button.
inline constexpr std::array<KeyBits, 4> controllerMacroDiagonalBits{{
    {"LeftUp", 0x0280}, {"DownLeft", 0x0180}, {"UpRight", 0x0240}, {"RightDown", 0x0140},
}};

// The names of the buttons held in `mask`, in a fixed order: first every
// diagonal whose two bits are both held (in the diagonal table's order; its
// bits are then taken out of the mask), then every button with a bit left
// in the mask (in the button table's order). 0x0280 is "LeftUp" alone.
QStringList controllerMacroKeyNames(quint16 mask);

// The key bits of a controller key name ("A" 0x2000, "LeftUp" 0x0280...);
// 0 for names that carry no bits ("Home", "Turbo", "P1"...) and any other
// name.
quint16 controllerKeyMask(const QString &name);
// The direction names ("Left", "Up"...) of a stick word; only the centre,
// the four edges and the four corners have names.
QSet<QString> controllerStickDirectionNames(quint16 word);

// Appends one press (or release) item per name of controllerMacroKeyNames(bits).
void appendKeyItems(quint16 bits, bool pressed, QList<PavlinMacroKeyModel> &out);
// Appends the items that move a stick from `before` to `now`: releases of
// the directions left, then presses of the directions taken ("JoyL..." for
// the left stick, "JoyR..." for the right); nothing when the words match.
void appendStickItems(quint16 now, quint16 before, bool isLeft, QList<PavlinMacroKeyModel> &out);

// Items to steps: only delay items make steps (with the keys and sticks
// held at that point); a closing all-released step of 0 ms ends the list.
QList<RecordContent> macroRecords(const QList<PavlinMacroKeyModel> &items);
// Steps to items: the presses and releases between consecutive steps,
// then each step's time as a delay item.
QList<PavlinMacroKeyModel> macroItems(const QList<RecordContent> &records);

} // namespace ControllerMacroSteps

#pragma once

// The rules the mouse pages' widgets follow, kept apart from the widgets so
// they are tested as tables: the DPI slider's six segments, the DPI entry,
// the wheel-speed slider, the button labels and the macro list order.

#include <QList>
#include <QString>

namespace MousePageRules {

constexpr int dpiStep = 50;
constexpr int dpiMin = 50;
constexpr int dpiMax = 26000;
constexpr int wheelSpeedMax = 14;
constexpr int labelWidthMax = 150;

// Where a DPI sits on the slider (0-1): six equal segments with the ends
// 0, 1000, 2000, 3000, 4000, 15000, 26000. A DPI above the last end sits at
// the slider's end.
double dpiToPosition(int dpi);
// The DPI at a slider position, to the nearest 50 (at least 50).
int positionToDpi(double position);
// What the DPI entry takes: its text rounded down to 50, within 50-26000;
// an empty or unreadable text gives 50.
int enteredDpi(const QString &text);
// The wheel speed (0-14) under x on a slider `width` points wide.
int wheelSpeedAt(double x, double width);
// A button label's width for a title `textWidth` wide.
int labelWidth(int textWidth);

// A macro as the list orders it: its name and the buttons bound to it.
struct MacroEntry {
    QString name;
    QList<int> keys;
    bool operator==(const MacroEntry &) const = default;
};
// Macros bound to `key` first, then those bound to another button, then
// the unbound; each group keeps its order.
QList<MacroEntry> sortedForKey(const QList<MacroEntry> &macros, int key);

} // namespace MousePageRules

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

// A DPI slider's scale: the seven marks (the first shown as 50 but standing
// for 0), which divide the slider into six equal segments, and the highest
// DPI the sensor takes (the last mark). The Pavlin Mirel's runs to 26000;
// a sensor that stops at 12000 has {50, 1000, 2000, 3000, 4000, 8000,
// 12000}.
struct DpiScale {
    QList<int> marks;
    int max() const { return marks.isEmpty() ? dpiMax : marks.last(); }
};
const DpiScale &mouseDpiScale();

// Where a DPI sits on the slider (0-1). A DPI above the last mark sits at
// the slider's end.
double dpiToPosition(int dpi, const DpiScale &scale = mouseDpiScale());
// The DPI at a slider position, to the nearest 50 (at least 50).
int positionToDpi(double position, const DpiScale &scale = mouseDpiScale());
// What the DPI entry takes: its text rounded down to 50, within 50 and the
// scale's maximum; an empty or unreadable text gives 50.
int enteredDpi(const QString &text, const DpiScale &scale = mouseDpiScale());
// What a number field shows as it is typed: the text's leading whole
// number, at most 26000; "0" when the text does not start with one.
QString typedNumber(const QString &text);
// The step (0-intervals) under x on a track `width` points wide:
// round(x / (width / intervals)), halves away from zero, within range.
int stepAt(double x, double width, int intervals);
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

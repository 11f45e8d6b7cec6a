#pragma once

// What the button and macro tabs show of a function-key table, and what
// the button tab's two pickers offer, kept apart from the widgets so they
// are tested as tables.
//
// Numberings: a table entry carries a hardware index (0-4 the first five
// buttons, 9 and 10 the sixth and seventh); a button's position is its
// MouseAllKeyType case order (0-6); marks hold MouseAllKeyType raw values
// (positions 3 and 4 exchanged). Entries with any other hardware index
// have no button: they get no label, no mark and no macro number.

#include "models/mouse/MouseKeyCatalogue.h"
#include "models/mouse/MouseRecords.h"

#include <QList>
#include <QStringList>

#include <optional>

// The position of the button a hardware index stands for.
std::optional<int> mouseButtonOfHardwareIndex(int hardwareIndex);
// The MouseAllKeyType raw value of the button at `position`.
int mouseKeyRawOfPosition(int position);

struct MouseKeyLabels {
    QStringList labels;                  // by position, seven
    QList<int> marked;                   // raw values of the customised buttons
    QList<MouseFunctionKeyModel> macros; // entries carrying a macro, in table order ("M1" first)
};
// Labels and marks of a table: a function's title, or "M<n>" for the n-th
// macro entry; a button is marked when it carries a macro or a function
// other than its factory one.
MouseKeyLabels mouseKeyLabels(const QList<MouseFunctionKeyModel> &table);
// The macro number in a label ("M1"-"M4": 1-4; otherwise 0).
int mouseMacroNumberOf(const QString &label);

// The categories the button tab offers, in order (value, title key).
struct MouseKeyCategory {
    quint64 value;
    const char *title;
};
const QList<MouseKeyCategory> &mouseKeyCategories();
// The title of a category value (512 included, "" for an unknown value).
QString mouseKeyCategoryTitle(quint64 value);
// The category whose localised title is `title`, if any.
std::optional<quint64> mouseKeyCategoryTitled(const QString &title);
// A category's functions in catalogue order, except that "X" and "S" trade
// places (the catalogue holds x before s).
QList<MouseKeyConfig> mouseKeyFunctionsOf(quint64 category);
// Whether a category offers no function to pick ("默认", "禁用").
bool mouseKeyCategoryHasNoPicker(quint64 category);

#pragma once

// The tables of the Tamsk mouse pages, apart from their widgets: the
// report rates, what a button's assignment is called and what a button may
// be given. The DPI scale and the button
// layout are the mouse pages' (MousePageRules, MouseKeyLayout) declared for
// the Tamsk mouse in STamskMousePanels.

#include "device/KeyboardMapping.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace STamskMouseRules {

// --- DPI ------------------------------------------------------------------------------
constexpr int dpiStep = 50;

// --- Report rate and wheel ----------------------------------------------------------
// 250, 500, 1000 Hz.
const QList<quint16> &reportRates();
// The cell shown for a stored rate (125 and any other unknown rate: 250).
int rateIndexOf(quint16 pollrate);
quint16 rateAt(int index); // index 2 or more gives 1000
// The wheel speed a slider value gives (cut to a whole number, 0-14).
int wheelSpeedOf(double value);

// --- Buttons ------------------------------------------------------------------------
constexpr int keyTypeCount = 3; // primary, secondary, middle
constexpr int noKey = 10;
// "主键", "次键", "中键" (localised).
QString keyTypeTitle(int type);
// What a button assigned `mapping` of kind `mappingType` is called.
QString titleForMapping(quint32 mapping, quint32 mappingType, int keyType);
// The ten categories a button may take, in order (1 ... 256, 1024).
const QList<qint64> &categories();
QStringList categoryTitles();
std::optional<qint64> categoryOfTitle(const QString &title);
// The functions offered for `category`: the mouse functions of that
// category whose assignment can be written, in catalogue order.
QStringList functionsOf(qint64 category);
// The mapping a (category, function) choice writes; none when it names
// nothing the mouse can be given.
std::optional<KeyboardMapping> mappingOf(const QString &category, const QString &function);

} // namespace STamskMouseRules

#pragma once

// The arithmetic and tables of the Tamsk mouse pages, apart from their
// widgets: the DPI slider's two-part scale, the number field's rule, the
// report rates, what a button's assignment is called and where the three
// button labels sit around the mouse picture.

#include "device/KeyboardMapping.h"

#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>

namespace STamskMouseRules {

// --- DPI ----------------------------------------------------------------------------
constexpr int minDpi = 50;
constexpr int maxDpi = 12000;
constexpr int dpiStep = 50;
// The number field takes at most this much.
constexpr int maxEntry = 26000;
// The slider's marks, at each sixth of its width.
const QList<int> &scaleValues();
// The DPI at position p (0-1) of the slider: the first two thirds cover
// 50-4000, the last third 4000-12000, in steps of 50.
int dpiAtPosition(double p);
// Where a level's DPI puts the knob (the value cut to a step of 50);
// values past 12000 sit at the end.
double positionOfDpi(int dpi);
// What Enter stores from the field's text: a signed decimal (empty or not a
// number counts as 50), at least 50, cut to a step of 50.
int dpiOfEntry(const QString &text);
// The field's text as the user types: digits only kept, capped at 26000.
QString cappedEntry(const QString &text);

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

// Where a button label sits: its side, its top (from the panel's top) and
// its width for `title`; the leader line's start and bend in the panel's
// coordinates (y downward).
struct KeyPlace {
    bool onRight = false;
    int top = 0;
    int width = 0;
    QPointF lineStart;
    QPointF lineBend;
};
// `handMode` 1 is right-handed, 0 left-handed; `midX` the panel's middle.
KeyPlace keyPlace(int keyType, int handMode, double midX, int titleWidth);
// min(text width + 20, 150), whole points.
int keyWidthFor(int textWidth);

} // namespace STamskMouseRules

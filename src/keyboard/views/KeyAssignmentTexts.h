#pragma once

#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyLayouts.h"
#include "device/KeyboardMapping.h"

#include <QByteArray>

#include <QString>
#include <QStringList>

#include <optional>

// What the keyboard key-assignment panels show and offer: a key's
// assignment as a category title and a value text, the values a category
// lists, and the value a newly chosen category starts with. Shared by the
// Pavlin, SNorrow and Trevel left panels; texts are localised. GUI thread
// only (KeyClass::isSymbol is read and set as the panels expect).
namespace KeyAssignmentTexts {

// Layout labels hold a shifted and a plain legend split by "VV".
QString lastPart(const QString &label);
QString firstPart(const QString &label);
bool isSuperKeyText(const QString &text);
// The localised title of a category bit (empty when it has none).
QString categoryTitle(qint64 bit);
// The offered category whose title is `text`.
std::optional<qint64> categoryOfTitle(const QString &text);

// The two texts of a picked key: `category` empty with keepCategory when
// the shown category is to stay; hideValue when the value selector is not
// shown (a disabled key or a super key).
struct Shown {
    QString category;
    QString value;
    bool keepCategory = false;
    bool hideValue = false;
};
// For key `info` (its entry in the table the panel shows) and the name its
// assignment is stored under (KeyClass::keyValue; none for a key doing its
// own function), with names looked up in `table` (the edition's).
Shown forKey(const KeyLayoutInfo &info, const std::optional<QString> &storedName, KeyLayoutTable table);

// The value rows of `category`: the shortcut texts, or every legend of the
// keys of that category in `table`, super keys and empty legends left out.
QStringList valueRows(qint64 category, KeyLayoutTable table);
// The value shown when `category` is newly chosen: the first legend of the
// first key of that category in the ANSI picture table.
QString firstValueOf(qint64 category);

// The selectors after row `chosen` of the category list (`categoryList`)
// or of the value list, from their texts `first` and `second`: the value
// selector is clickable unless the default category shows the key's own
// legend, and goes (hideSecond) for the disabled category.
struct Choice {
    QString first;
    QString second;
    bool secondClickable = true;
    bool hideSecond = false;
};
Choice choose(bool categoryList, const QString &chosen, const QString &first, const QString &second);
// Whether keyEndValue differs from keyCurrentValue (the save button shows).
bool endDiffersFromCurrent();

// The assignment an 18-byte key-assignment write carries (SetKeyDataModel):
// the mapping at bytes 10-13 and the kind at byte 14 (none when not a known
// kind); keyCode 0. Shorter records read as no assignment.
KeyboardMapping entryOfRecord(const QByteArray &record);

} // namespace KeyAssignmentTexts

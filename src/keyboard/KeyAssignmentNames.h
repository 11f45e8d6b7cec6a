#pragma once

#include "keyboard/KeyCatalogue.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

// The names the key picture and the key panel show for the assignments a
// keyboard holds (KeyClass's keyValue, macroKeyValue and isSymbol), built
// from a configuration block as the keyboard gives it: the Pavlin, SNorrow,
// Tamsk and Trevel keyboards keep their 120 key assignments, 12 bytes each
// (key code, mapping, type: u32 little-endian), from offset 40.

namespace KeyNames {

// The name one assignment gives its key (empty: none), and whether it
// belongs in macroKeyValue rather than keyValue. `entry` is the 12-byte
// assignment as the block holds it.
struct Name {
    QString name;
    bool macro = false;
};
Name nameForAssignment(QByteArrayView entry);

// The first key of the catalogue the standard picture puts at firmware
// (matrix) index `index`; nothing for an index no key has.
std::optional<KeyConfig> keyAtMatrixIndex(int index);

// KeyClass's keyValue and macroKeyValue rebuilt from the key assignments of
// `block`: what the keyboard holds replaces whatever names this run made.
// An entry the block does not reach names nothing.
void rebuildFromBlock(QByteArrayView block);

} // namespace KeyNames

#pragma once

#include "keyboard/KeyCatalogue.h"
#include "keyboard/KeyboardEnums.h"

#include <QString>

#include <array>
#include <map>

// Where a key is drawn on a keyboard picture, in points from its top-left
// corner (y grows downward). All zero: the key is not drawn.
struct KeyFrame {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool isNull() const { return x == 0 && y == 0 && width == 0 && height == 0; }
    friend bool operator==(const KeyFrame &, const KeyFrame &) = default;
};

// How one key of the catalogue looks on one keyboard.
struct KeyLayoutInfo {
    static constexpr int noPosition = 1000;

    qint64 keyType = KeyType::fnKeys; // category bits
    KeyFrame frame;
    QString label; // legend; two legends are joined by "VV" (upper, lower)
    MapKeyboardType mapIndex = MapKeyboardType::MAP_MAX;
    int position = noPosition; // physical position number; keys may share one

    friend bool operator==(const KeyLayoutInfo &, const KeyLayoutInfo &) = default;
};

// The seven layout tables.
enum class KeyLayoutTable {
    Standard, // the standard (ANSI) picture with the accessory pad keys
    UK,
    German,
    French,
    Spanish,
    Compact, // the standard picture with smaller keys, no pad keys (Tamsk)
    Default, // the 68-key picture (SNorrow, Trevel)
};

// What changes the tables' answers: symbol mode shows the digit keys'
// shifted legends; the model number of the 68-key keyboard swaps its
// Option and Command keys when it is not 0.
struct KeyLayoutOptions {
    bool symbolMode = false;
    int modelNumber = 0;
};

// The layout of the key at catalogue index `index`; the empty record for an
// index outside 0-140.
KeyLayoutInfo keyLayoutInfoAt(KeyLayoutTable table, int index, KeyLayoutOptions options = {});
KeyLayoutInfo keyLayoutInfo(KeyLayoutTable table, KeyConfig key, KeyLayoutOptions options = {});

inline KeyLayoutInfo keyInfoForIndex(KeyConfig k, KeyLayoutOptions o = {}) { return keyLayoutInfo(KeyLayoutTable::Standard, k, o); }
inline KeyLayoutInfo ukKeyInfoForIndex(KeyConfig k, KeyLayoutOptions o = {}) { return keyLayoutInfo(KeyLayoutTable::UK, k, o); }
inline KeyLayoutInfo germanKeyInfoForIndex(KeyConfig k, KeyLayoutOptions o = {}) { return keyLayoutInfo(KeyLayoutTable::German, k, o); }
inline KeyLayoutInfo frenchKeyInfoForIndex(KeyConfig k, KeyLayoutOptions o = {}) { return keyLayoutInfo(KeyLayoutTable::French, k, o); }
inline KeyLayoutInfo spanishKeyInfoForIndex(KeyConfig k, KeyLayoutOptions o = {}) { return keyLayoutInfo(KeyLayoutTable::Spanish, k, o); }
inline KeyLayoutInfo compactKeyInfoForIndex(KeyConfig k, KeyLayoutOptions o = {}) { return keyLayoutInfo(KeyLayoutTable::Compact, k, o); }
inline KeyLayoutInfo defaultKeyInfoForIndex(KeyConfig k, KeyLayoutOptions o = {}) { return keyLayoutInfo(KeyLayoutTable::Default, k, o); }

// The firmware matrix index of a key by the general rule (the tables apply
// their own exceptions on top).
MapKeyboardType matrixIndexOf(KeyConfig key);

// The keys of the 68-key picture by matrix index: every catalogue key, in
// catalogue order, under its index in the default table, so where several
// keys share an index the later one wins. Keys the table does not place
// (MAP_MAX) are left out.
std::map<MapKeyboardType, KeyConfig> keyConfigsByMapIndex();
// The same by the indexes of `table`; with `withUnplaced` the keys it does
// not place are kept under MAP_MAX too (the last of them wins).
std::map<MapKeyboardType, KeyConfig> keyConfigsByMapIndex(KeyLayoutTable table, bool withUnplaced);
// The key codes a new 68-key profile starts with: entry p holds the raw
// value of keyConfigsByMapIndex()'s key for index p, 0 where there is none,
// for p from 0 to mapKeyboardTypeCount - 1.
std::array<quint8, mapKeyboardTypeCount> defaultKeyCodesByMapIndex();

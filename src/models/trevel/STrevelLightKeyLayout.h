#pragma once

#include <QString>

#include <array>

// The keys of the Trevel lighting keyboard picture, row by row. A key's
// place in this list is its index in the lighting page's key flags and
// colour table ("ESC" 0, "W" 17, "A" 31, "S" 32, "D" 33, "→" 67).
struct STrevelLightKeyEntry {
    int row = 0;
    int column = 0;     // place within its row, from 0
    double units = 1.0; // width in key units
    const char *label = "";

    QString text() const { return QString::fromUtf8(label); }
};

namespace STrevelLightKeys {

inline constexpr int count = 68;

const std::array<STrevelLightKeyEntry, count> &layout();

} // namespace STrevelLightKeys

/*
 * Turns a table of key labels and widths, written row by row, into one flat array that is built on
 * the first call and shared by later ones. The position in that array is the key's index, so
 * moving or inserting a key renumbers those after it.
 */
#include "models/trevel/STrevelLightKeyLayout.h"

#include <initializer_list>
#include <utility>

namespace {

// One row: its labels, a width of 1 unless given.
struct RowKey {
    const char *label;
    double units = 1.0;
};

std::array<STrevelLightKeyEntry, STrevelLightKeys::count> build()
{
    const std::initializer_list<std::initializer_list<RowKey>> rows = {
        {{"ESC"}, {"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}, {"7"}, {"8"}, {"9"}, {"0"}, {"-"}, {"="},
         {"Backsp", 1.5}, {"FN2"}},
        {{"Tab", 1.5}, {"Q"}, {"W"}, {"E"}, {"R"}, {"T"}, {"Y"}, {"U"}, {"I"}, {"O"}, {"P"}, {"["}, {"]"},
         {"\\", 1.5}, {"Del"}},
        {{"Caps Lk", 1.8}, {"A"}, {"S"}, {"D"}, {"F"}, {"G"}, {"H"}, {"J"}, {"K"}, {"L"}, {";"}, {"'"},
         {"Enter", 2.2}, {"Pg Up"}},
        {{"L-Shift", 2.3}, {"Z"}, {"X"}, {"C"}, {"V"}, {"B"}, {"N"}, {"M"}, {","}, {"."}, {"/"},
         {"R-Shift", 1.7}, {"↑"}, {"Pg Dn"}},
        {{"L-Ctrl", 1.2}, {"L-Win", 1.2}, {"L-Alt", 1.2}, {"Space", 6.2}, {"FN1", 1.2}, {"SUP-B"}, {"SUP-A"},
         {"←"}, {"↓"}, {"→"}},
    };
    // The rows must add up to count (15 + 15 + 14 + 14 + 10 = 68). With more keys, at() throws;
    // with fewer, the array ends in default entries with empty labels.
    std::array<STrevelLightKeyEntry, STrevelLightKeys::count> out{};
    int i = 0;
    int row = 0;
    for (const auto &keys : rows) {
        int column = 0;
        // i runs on across rows while column restarts: "Q" is index 15 + 1 = 16, at row 1, column
        // 1.
        for (const RowKey &k : keys)
            out.at(std::size_t(i++)) = {row, column++, k.units, k.label};
        ++row;
    }
    return out;
}

} // namespace

const std::array<STrevelLightKeyEntry, STrevelLightKeys::count> &STrevelLightKeys::layout()
{
    static const auto keys = build();
    return keys;
}

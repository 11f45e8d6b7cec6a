/*
 * Builds seven tables, one per keyboard picture, that give each catalogue key its category, frame,
 * legends, matrix index and position number. Construction runs in layers: a bare table from the
 * catalogue, then the rows placed on it, then the changes of a language or of the smaller picture.
 * The tables are built together on the first lookup and stay constant; language, symbol mode and
 * model number are applied to a copy at lookup. The reverse maps at the end go through the same
 * lookup, so an index changed in a table reaches them too. Entries are addressed by catalogue
 * index, which ties the tables to the catalogue's order.
 */
#include "keyboard/KeyLayouts.h"

#include "platform/Localizer.h"

#include <array>
#include <initializer_list>
#include <vector>

using KC = KeyConfig;
using M = MapKeyboardType;

// Turns runs of keys into runs of matrix indexes by offset and looks the rest up one by one.
// Offsets are counted in catalogue positions, not key codes, so the keys of a run must stand
// together and in the same order in the catalogue and in MapKeyboardType. With k_C two places
// after k_A, the result is MAP_A + 2. A key inserted into a run would shift the indexes of those
// behind it.
MapKeyboardType matrixIndexOf(KeyConfig key)
{
    const int i = keyIndex(key);
    const auto at = [](KC first) { return keyIndex(first); };
    if (i >= at(KC::k_A) && i <= at(KC::k_Z))
        return M(int(M::MAP_A) + i - at(KC::k_A));
    // The digit run ends with k_0, so zero has to follow nine in both orders. The keypad run stops
    // at k_Num9, and its zero has a case of its own in the switch.
    if (i >= at(KC::k_1) && i <= at(KC::k_0))
        return M(int(M::MAP_1) + i - at(KC::k_1));
    if (i >= at(KC::k_F1) && i <= at(KC::k_F12))
        return M(int(M::MAP_F1) + i - at(KC::k_F1));
    if (i >= at(KC::k_Num1) && i <= at(KC::k_Num9))
        return M(int(M::MAPPAD_1) + i - at(KC::k_Num1));
    if (i >= at(KC::k_SuperA_P1) && i <= at(KC::k_SuperY_P2))
        return M(int(M::MAPPAD_A_P1) + i - at(KC::k_SuperA_P1));
    switch (key) {
    case KC::k_Num0: return M::MAPPAD_0;
    case KC::k_Enter: return M::MAP_ENTER;
    case KC::k_Esc: return M::MAP_ESC;
    case KC::k_BackSpace: return M::MAP_BACKSPACE;
    case KC::k_Tab: return M::MAP_TAB;
    case KC::k_SpaceBar: return M::MAP_SPACE;
    case KC::kMINUS: return M::MAP_MINUS;
    case KC::kEQUAL: return M::MAP_EQUAL;
    case KC::kLBRACE: return M::MAP_LBRACE;
    case KC::kRBRACE: return M::MAP_RBRACE;
    case KC::kBACKSLASH: return M::MAP_BACKSLASH;
    case KC::kSEMICOLON: return M::MAP_SEMICOLON;
    case KC::kQUOTE: return M::MAP_QUOTE;
    case KC::kTILDE: return M::MAP_TILDE;
    case KC::kCOMMA: return M::MAP_COMMA;
    case KC::kPERIOD: return M::MAP_PERIOD;
    case KC::kSLASH: return M::MAP_SLASH;
    case KC::k_CapsLock: return M::MAP_CAPITAL;
    case KC::k_Prtsc: return M::MAP_PRINTSCREEN;
    case KC::k_scrollLock: return M::MAP_SCR_LOCK;
    case KC::k_Insert: return M::MAP_INSERT;
    case KC::k_Home: return M::MAP_HOME;
    case KC::k_PgUp: return M::MAP_PAGE_UP;
    case KC::k_Delete: return M::MAP_DELETE;
    case KC::k_End: return M::MAP_END;
    case KC::k_PgDn: return M::MAP_PAGE_DOWN;
    case KC::k_Right: return M::MAP_RIGHT;
    case KC::k_Left: return M::MAP_LEFT;
    case KC::k_Down: return M::MAP_DOWN;
    case KC::k_Up: return M::MAP_UP;
    case KC::k_NumLock: return M::MAP_NUM_LOCK;
    case KC::k_NumDivide: return M::MAPPAD_SLASH;
    case KC::k_NumMulti: return M::MAPPAD_ASTERIX;
    case KC::k_NumReduce: return M::MAPPAD_MINUS;
    case KC::k_NumAdd: return M::MAPPAD_PLUS;
    case KC::k_NumEnter: return M::MAPPAD_ENTER;
    // The keypad period shares the Delete key's index on these keyboards.
    case KC::k_NumDel: return M::MAP_DELETE;
    case KC::k_Ctrl: return M::MAP_L_CTRL;
    case KC::k_Shift: return M::MAP_L_SHIFT;
    case KC::k_Alt: return M::MAP_L_ALT;
    case KC::k_Option: return M::MAP_L_WIN;
    case KC::k_rCtrl: return M::MAP_R_CTRL;
    case KC::k_rShift: return M::MAP_R_SHIFT;
    case KC::k_rAlt: return M::MAP_R_ALT;
    case KC::k_rOption: return M::MAP_R_WIN;
    case KC::k_SuperA: return M::MAP_SUPER_A;
    case KC::k_SuperB: return M::MAP_SUPER_B;
    // MAP_MAX marks a key without a matrix index; keyConfigsByMapIndex tests for it to leave the
    // key out.
    default: return M::MAP_MAX;
    }
}

namespace {

// One entry while a table is built: the legend is kept as written (a
// localisation key when `localised`) and finished at lookup.
struct Entry {
    // The defaults match those of KeyLayoutInfo, so looking up an emptied entry gives the same
    // record as an index out of range.
    qint64 keyType = KeyType::fnKeys;
    KeyFrame frame;
    QString label;
    QString suffix; // after a localised legend
    bool localised = false;
    QString symbol; // the legend in symbol mode; empty: the label
    MapKeyboardType mapIndex = M::MAP_MAX;
    int position = KeyLayoutInfo::noPosition;
};

using Table = std::array<Entry, keyConfigCount>;

// A key on a row of the picture, left to right; `shares` names the
// position it takes instead of the next one, and Skip is an undrawn key
// that takes a position.
struct Placed {
    // Filled by position in braces, so the member order is part of how the rows below are written.
    // {key, x, y} gives a 34 by 34 key, and an entry that sets `shares` must spell out width and
    // height first, as the ISO right Shift does with 96, 34, 26.
    KC key;
    double x;
    double y;
    double w = 34;
    double h = 34;
    int shares = -1;
    bool skip = false;
};
constexpr KC Skip = KC::k_None;
// The key and the zero frame are not used: placeRows counts the entry and moves on before it looks
// the key up.
Placed skipOne() { return {Skip, 0, 0, 0, 0, -1, true}; }

// There is no range check, so the key must have a catalogue index from 0 to 140.
Entry &at(Table &t, KC key) { return t[std::size_t(keyIndex(key))]; }

// Every key as the catalogue names it, not drawn.
Table catalogueTable()
{
    Table t;
    for (int i = 0; i < keyConfigCount; ++i) {
        const auto &c = keyCatalogue().at(std::size_t(i));
        Entry &e = t[std::size_t(i)];
        e.keyType = c.category;
        e.label = QString::fromUtf8(c.label);
        // The extra text has two uses: a localised key keeps it as the suffix, any other key as
        // its symbol-mode legend. An entry fresh from the catalogue thus never has both.
        e.localised = c.localised;
        (c.localised ? e.suffix : e.symbol) = QString::fromUtf8(c.extra);
        e.mapIndex = matrixIndexOf(c.key);
    }
    // k_Pause has no matrix index unless a table adds one later, as defaultTable does.
    for (KC k : {KC::k_Pause, KC::kNUMBER})
        at(t, k).mapIndex = M::MAP_MAX;
    return t;
}

// Clears legend, frame, index and position together, so the key also drops out of the reverse maps
// unless a later step sets its index again.
void makeEmpty(Table &t, KC key) { at(t, key) = Entry{}; }

// Places the rows (bottom row first) and numbers the keys row by row;
// after the space bar the numbers 4-7 are skipped.
void placeRows(Table &t, std::initializer_list<std::vector<Placed>> rows)
{
    // One counter runs through all rows, so adding or removing a key changes the numbers of those
    // behind it. In the standard picture the bottom row takes 0-3 up to the space bar and 8-14
    // after it, which makes the left Shift 15.
    int next = 0;
    for (const auto &row : rows) {
        for (const Placed &p : row) {
            // The number is taken before the skip test, so an undrawn key leaves a gap: in the ISO
            // pictures the left Shift is 15, the undrawn key uses up 16 and k_Z gets 17.
            const int number = next++;
            if (p.skip)
                continue;
            Entry &e = at(t, p.key);
            e.frame = {p.x, p.y, p.w, p.h};
            // Sharing replaces only the stored number; the counter has already moved on. In the
            // ISO rows k_G is counted as 34 but stores 35, and k_H after it gets 35 as well.
            e.position = p.shares >= 0 ? p.shares : number;
            // The jump goes to a fixed 8, which skips 4-7 only while the space bar is the fourth
            // key counted, as it is in the pictures here.
            if (p.key == KC::k_SpaceBar)
                next = 8;
        }
    }
}

void placeNoPosition(Table &t, KC key, KeyFrame frame)
{
    at(t, key).frame = frame;
    at(t, key).position = KeyLayoutInfo::noPosition;
}

// The keys of the standard and ISO pictures stand at least a point apart,
// so no picture draws one key over its neighbour.
Table standardTable()
{
    Table t = catalogueTable();
    // These keys have no place in this picture. k_Fn2 is emptied here but not in defaultTable,
    // whose picture draws it.
    for (KC k : {KC::kNUMBER, KC::k_UkSpecial, KC::k_None, KC::k_Fn2})
        makeEmpty(t, k);
    placeRows(t, {
        {{KC::k_Ctrl, 24, 252, 42}, {KC::k_Option, 68, 252, 42}, {KC::k_Alt, 112, 252, 42},
         {KC::k_SpaceBar, 159, 252, 219}, {KC::k_rAlt, 380, 252, 42}, {KC::k_SuperA, 424, 252, 42},
         {KC::k_SuperB, 468, 252, 42}, {KC::k_rCtrl, 512, 252, 42}, {KC::k_Left, 567, 252},
         {KC::k_Down, 602, 252}, {KC::k_Right, 638, 252}},
        {{KC::k_Shift, 24, 217, 80}, {KC::k_Z, 104, 217}, {KC::k_X, 141, 217}, {KC::k_C, 176, 217},
         {KC::k_V, 211, 217}, {KC::k_B, 247, 217}, {KC::k_N, 282, 217}, {KC::k_M, 317, 217},
         {KC::kCOMMA, 353, 217}, {KC::kPERIOD, 388, 217}, {KC::kSLASH, 423, 217}, {KC::k_rShift, 459, 217, 96},
         {KC::k_Up, 602, 217, 36}},
        {{KC::k_CapsLock, 24, 182, 61}, {KC::k_A, 88, 182}, {KC::k_S, 123, 182}, {KC::k_D, 159, 182},
         {KC::k_F, 194, 182}, {KC::k_G, 229, 182}, {KC::k_H, 264, 182}, {KC::k_J, 300, 182}, {KC::k_K, 335, 182},
         {KC::k_L, 370, 182}, {KC::kSEMICOLON, 406, 182}, {KC::kQUOTE, 441, 182}, {KC::k_Enter, 477, 182, 78}},
        {{KC::k_Tab, 26, 146, 51}, {KC::k_Q, 79, 147}, {KC::k_W, 114, 147}, {KC::k_E, 149, 147},
         {KC::k_R, 185, 147}, {KC::k_T, 220, 147}, {KC::k_Y, 256, 147}, {KC::k_U, 291, 147}, {KC::k_I, 326, 147},
         {KC::k_O, 361, 147}, {KC::k_P, 397, 147}, {KC::kLBRACE, 432, 146}, {KC::kRBRACE, 468, 146},
         {KC::kBACKSLASH, 503, 146, 52}, {KC::k_Delete, 566, 146}, {KC::k_End, 602, 146},
         {KC::k_PgDn, 638, 146}},
        {{KC::kTILDE, 24, 111}, {KC::k_1, 61, 111}, {KC::k_2, 96, 111}, {KC::k_3, 132, 111}, {KC::k_4, 167, 111},
         {KC::k_5, 202, 111}, {KC::k_6, 238, 111}, {KC::k_7, 273, 111}, {KC::k_8, 308, 111}, {KC::k_9, 344, 111},
         {KC::k_0, 379, 111}, {KC::kMINUS, 415, 111}, {KC::kEQUAL, 450, 111}, {KC::k_BackSpace, 486, 110, 69},
         {KC::k_Insert, 566, 110}, {KC::k_Home, 602, 110}, {KC::k_PgUp, 638, 110}},
        {{KC::k_Esc, 24, 64}, {KC::k_F1, 96, 64}, {KC::k_F2, 132, 64}, {KC::k_F3, 167, 64}, {KC::k_F4, 203, 64},
         {KC::k_F5, 256, 64}, {KC::k_F6, 291, 64}, {KC::k_F7, 327, 64}, {KC::k_F8, 362, 64},
         {KC::k_F9, 414, 64}, {KC::k_F10, 449, 64}, {KC::k_F11, 485, 64}, {KC::k_F12, 521, 64},
         {KC::k_Prtsc, 566, 64}, {KC::k_scrollLock, 602, 64}, {KC::k_Fn, 638, 64}},
    });
    // The four accessories use the same two frames, with P1 to the right of P2. The left frame
    // runs from 10 to 90 both ways and would cover Esc at 24, 64, so a caller cannot draw these
    // keys together with the rows from one origin without overlap.
    for (KC k : {KC::k_SuperA_P1, KC::k_SuperB_P1, KC::k_SuperX_P1, KC::k_SuperY_P1})
        placeNoPosition(t, k, {110, 10, 80, 80});
    for (KC k : {KC::k_SuperA_P2, KC::k_SuperB_P2, KC::k_SuperX_P2, KC::k_SuperY_P2})
        placeNoPosition(t, k, {10, 10, 80, 80});
    return t;
}

// The standard picture's pad keys cross the B and Y slots.
void crossPadKeys(Table &t)
{
    // Assigns fixed indexes instead of exchanging the current ones, so a second call changes
    // nothing and the entries' earlier contents do not matter. The A and X pairs are left as they
    // are.
    at(t, KC::k_SuperB_P1).mapIndex = M::MAPPAD_B_P2;
    at(t, KC::k_SuperB_P2).mapIndex = M::MAPPAD_B_P1;
    at(t, KC::k_SuperY_P1).mapIndex = M::MAPPAD_Y_P2;
    at(t, KC::k_SuperY_P2).mapIndex = M::MAPPAD_Y_P1;
}

struct IsoLabels {
    // Symbol-mode legends of the digit keys 1..0 that differ.
    std::vector<std::pair<KC, const char *>> symbols;
    std::vector<std::pair<KC, const char *>> labels;
};

// Starts from the standard table and overrides what differs, so the pad keys with their straight
// indexes and the legends not listed below carry over.
Table isoTable(KeyLayoutTable which)
{
    Table t = standardTable();
    const bool french = which == KeyLayoutTable::French;
    at(t, KC::k_CapsLock).label = QStringLiteral("Caps Lock");
    // Positions by the ISO picture: one undrawn key after the left Shift,
    // the tall Enter in the top letter row.
    const Placed m = french ? Placed{KC::kSEMICOLON, 317, 217} : Placed{KC::k_M, 317, 217};
    // French exchanges these two keys by place, not by index: kSEMICOLON goes to the bottom row
    // beside k_N and k_M to the home row after k_L, each keeping its matrix index. A/Q and W/Z are
    // handled the other way round, by `remap`.
    const Placed semicolon = french ? Placed{KC::k_M, 406, 182} : Placed{KC::kSEMICOLON, 406, 182};
    // Placing again overwrites the frame and number of each key the standard rows had set, so no
    // standard number is left over by accident. The undrawn key moves k_Z from 16 to 17 and k_Esc
    // from 75 to 76.
    placeRows(t, {
        {{KC::k_Ctrl, 24, 252, 42}, {KC::k_Option, 68, 252, 42}, {KC::k_Alt, 112, 252, 42},
         {KC::k_SpaceBar, 159, 252, 219}, {KC::k_rAlt, 380, 252, 42}, {KC::k_SuperA, 424, 252, 42},
         {KC::k_SuperB, 468, 252, 42}, {KC::k_rCtrl, 512, 252, 42}, {KC::k_Left, 567, 252},
         {KC::k_Down, 602, 252}, {KC::k_Right, 638, 252}},
        {{KC::k_Shift, 24, 217, 44}, skipOne(), {KC::k_Z, 104, 217}, {KC::k_X, 141, 217}, {KC::k_C, 176, 217},
         {KC::k_V, 211, 217}, {KC::k_B, 247, 217}, {KC::k_N, 282, 217}, m, {KC::kCOMMA, 353, 217},
         {KC::kPERIOD, 388, 217}, {KC::kSLASH, 423, 217}, {KC::k_rShift, 459, 217, 96, 34, 26},
         {KC::k_Up, 602, 217, 36}},
        {{KC::k_CapsLock, 24, 182, 61}, {KC::k_A, 88, 182}, {KC::k_S, 123, 182}, {KC::k_D, 159, 182},
         {KC::k_F, 194, 182}, {KC::k_G, 229, 182, 34, 34, 35}, {KC::k_H, 264, 182}, {KC::k_J, 300, 182},
         {KC::k_K, 335, 182}, {KC::k_L, 370, 182}, semicolon, {KC::kQUOTE, 441, 182}, {KC::kBACKSLASH, 477, 182}},
        {{KC::k_Tab, 26, 146, 51}, {KC::k_Q, 79, 147}, {KC::k_W, 114, 147}, {KC::k_E, 149, 147},
         {KC::k_R, 185, 147}, {KC::k_T, 220, 147}, {KC::k_Y, 256, 147}, {KC::k_U, 291, 147}, {KC::k_I, 326, 147},
         {KC::k_O, 361, 147}, {KC::k_P, 397, 147}, {KC::kLBRACE, 432, 146}, {KC::kRBRACE, 468, 146},
         {KC::k_Enter, 513, 146, 38, 70}, {KC::k_Delete, 566, 146}, {KC::k_End, 602, 146},
         {KC::k_PgDn, 638, 146}},
        {{KC::kTILDE, 24, 111}, {KC::k_1, 61, 111}, {KC::k_2, 96, 111}, {KC::k_3, 132, 111}, {KC::k_4, 167, 111},
         {KC::k_5, 202, 111}, {KC::k_6, 238, 111}, {KC::k_7, 273, 111}, {KC::k_8, 308, 111}, {KC::k_9, 344, 111},
         {KC::k_0, 379, 111}, {KC::kMINUS, 415, 111}, {KC::kEQUAL, 450, 111}, {KC::k_BackSpace, 486, 110, 69},
         {KC::k_Insert, 566, 110}, {KC::k_Home, 602, 110}, {KC::k_PgUp, 638, 110}},
        {{KC::k_Esc, 24, 64}, {KC::k_F1, 96, 64}, {KC::k_F2, 132, 64}, {KC::k_F3, 167, 64}, {KC::k_F4, 203, 64},
         {KC::k_F5, 256, 64}, {KC::k_F6, 291, 64}, {KC::k_F7, 327, 64}, {KC::k_F8, 362, 64},
         {KC::k_F9, 414, 64}, {KC::k_F10, 449, 64}, {KC::k_F11, 485, 64}, {KC::k_F12, 521, 64},
         {KC::k_Prtsc, 566, 64}, {KC::k_scrollLock, 602, 64}, {KC::k_Fn, 638, 64}},
    });

    // The legends are read as UTF-8 because many lie outside ASCII: "£" is two bytes and would
    // become two characters if read as Latin-1.
    auto label = [&](KC k, const char *text) { at(t, k).label = QString::fromUtf8(text); };
    auto symbol = [&](KC k, const char *text) { at(t, k).symbol = QString::fromUtf8(text); };
    // Changes legend and matrix index together while the key keeps its frame and position. In the
    // German table k_Z is still drawn at 104, 217 but reads Y and has MAP_Y. With only one of the
    // two changed, legend and index would name different keys.
    auto remap = [&](KC k, const char *text, M index) {
        label(k, text);
        at(t, k).mapIndex = index;
    };
    // The keys 1, 4 and 5 are not listed and keep the catalogue's symbol legend. The 3 key is a
    // parameter because German and Spanish differ there.
    auto continental = [&](const char *three) {
        symbol(KC::k_2, "\"");
        symbol(KC::k_3, three);
        symbol(KC::k_6, "&");
        symbol(KC::k_7, "/");
        symbol(KC::k_8, "(");
        symbol(KC::k_9, ")");
        symbol(KC::k_0, "=");
    };
    switch (which) {
    case KeyLayoutTable::UK:
        symbol(KC::k_2, "\"");
        symbol(KC::k_3, "£");
        label(KC::kBACKSLASH, "~VV#");
        label(KC::kQUOTE, "@VV'");
        label(KC::kTILDE, "¬VV`");
        break;
    case KeyLayoutTable::German:
        remap(KC::k_Z, "Y", M::MAP_Y);
        remap(KC::k_Y, "Z", M::MAP_Z);
        continental("§");
        label(KC::kMINUS, "?VVß");
        label(KC::kEQUAL, "`VV´");
        label(KC::kLBRACE, "ÜVVü");
        label(KC::kRBRACE, "*VV+");
        label(KC::kBACKSLASH, "'VV#");
        label(KC::kSEMICOLON, "ÖVVö");
        label(KC::kQUOTE, "ÄVVä");
        label(KC::kTILDE, "°VV^");
        label(KC::kCOMMA, ";VV,");
        label(KC::kPERIOD, ":VV.");
        label(KC::kSLASH, "_VV-");
        break;
    case KeyLayoutTable::French: {
        // The four lines form two exchanges, so each of the four indexes still belongs to one
        // letter key. Changing one line alone would put two keys on one index, and a reverse map
        // would then lose one of them.
        remap(KC::k_A, "Q", M::MAP_Q);
        remap(KC::k_Q, "A", M::MAP_A);
        remap(KC::k_W, "Z", M::MAP_Z);
        remap(KC::k_Z, "W", M::MAP_W);
        // The number row shows the unshifted legends; symbol mode the digits.
        const std::array<const char *, 10> legends = {"&", "é", "\"", "'", "(", "-", "è", "_", "ç", "à"};
        const std::array<const char *, 10> digits = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
        for (int i = 0; i < 10; ++i) {
            // Counts in key codes, unlike matrixIndexOf, so the codes from k_1 to k_0 must be
            // consecutive with k_0 last. The final step, i = 9, gives k_0 the legend "à" and the
            // symbol "0".
            const KC k = KC(quint8(KC::k_1) + i);
            label(k, legends.at(std::size_t(i)));
            symbol(k, digits.at(std::size_t(i)));
        }
        label(KC::kMINUS, "°VV)");
        label(KC::kLBRACE, "¨VV^");
        label(KC::kRBRACE, "£VV$");
        label(KC::kBACKSLASH, "μVV*");
        label(KC::kSEMICOLON, "?VV,");
        label(KC::kQUOTE, "%VVù");
        label(KC::kTILDE, ">VV²");
        label(KC::kCOMMA, ".VV:");
        label(KC::kPERIOD, "/VV:");
        label(KC::kSLASH, "§VV!");
        break;
    }
    case KeyLayoutTable::Spanish:
        continental("·");
        label(KC::kMINUS, "?VV'");
        label(KC::kEQUAL, "¿VV¡");
        label(KC::kLBRACE, "^VV`");
        label(KC::kRBRACE, "*VV+");
        label(KC::kBACKSLASH, "ÇVVç");
        label(KC::kSEMICOLON, "ÑVVñ");
        label(KC::kQUOTE, "¨VV´");
        label(KC::kCOMMA, ";VV,");
        label(KC::kPERIOD, ":VV.");
        label(KC::kSLASH, "_VV-");
        break;
    default:
        break;
    }
    return t;
}

// Derives the smaller picture from the standard one by shrinking the frames and then adjusting
// single keys. Position numbers, legends and indexes of the drawn keys are inherited.
Table compactTable()
{
    Table t = standardTable();
    for (int i = 0; i < keyConfigCount; ++i) {
        KeyFrame &f = t[std::size_t(i)].frame;
        // An all-zero frame is what marks an undrawn key. Giving it a height would make isNull()
        // false, and the key would count as drawn.
        if (f.isNull())
            continue;
        f.height = 32.6;
        // The ordinary widths, 34 and the 36 of k_Up, both become 32.6. Wider keys are set one by
        // one below or keep their width, like the space bar's 219. The exact comparison works
        // because these widths are whole numbers stored unchanged.
        if (f.width == 34 || f.width == 36)
            f.width = 32.6;
    }
    // An absent coordinate means "leave as it is", which a plain number could not express.
    auto move = [&](KC k, std::optional<double> x, std::optional<double> y = std::nullopt) {
        KeyFrame &f = at(t, k).frame;
        if (x)
            f.x = *x;
        if (y)
            f.y = *y;
    };
    at(t, KC::k_CapsLock).frame.width = 59;
    at(t, KC::k_Shift).frame.width = 76;
    at(t, KC::k_rShift).frame.width = 93;
    for (KC k : {KC::k_Ctrl, KC::k_Option, KC::k_Alt, KC::k_rAlt, KC::k_rCtrl, KC::k_SuperA, KC::k_SuperB})
        at(t, k).frame.width = 41;
    for (KC k : {KC::k_Esc, KC::k_F1, KC::k_F2, KC::k_F3, KC::k_F4, KC::k_F5, KC::k_F6, KC::k_F7, KC::k_F8, KC::k_F9,
                KC::k_F10, KC::k_F11, KC::k_F12, KC::k_Prtsc, KC::k_scrollLock, KC::k_Fn})
        move(k, std::nullopt, 70);
    move(KC::k_Esc, 27);
    move(KC::kTILDE, 27);
    for (KC k : {KC::k_Q, KC::k_W, KC::k_E, KC::k_R, KC::k_T, KC::k_Y, KC::k_U, KC::k_I, KC::k_O, KC::k_P})
        move(k, std::nullopt, 146);
    move(KC::k_H, 266);
    move(KC::k_CapsLock, 27);
    move(KC::k_Shift, 27);
    move(KC::k_Ctrl, 27);
    move(KC::k_Option, 70);
    move(KC::k_Alt, 114);
    // The super keys trade places in the drawing, B at 424 and A at 466, but keep their numbers, 9
    // for A and 10 for B. Position order is therefore not left-to-right order here.
    move(KC::k_SuperB, 424);
    move(KC::k_SuperA, 466);
    for (KC k : {KC::k_SuperA_P1, KC::k_SuperA_P2, KC::k_SuperB_P1, KC::k_SuperB_P2, KC::k_SuperX_P1, KC::k_SuperX_P2,
                KC::k_SuperY_P1, KC::k_SuperY_P2})
        makeEmpty(t, k);
    return t;
}

Table defaultTable()
{
    Table t = catalogueTable();
    for (KC k : {KC::kNUMBER, KC::k_UkSpecial, KC::k_None})
        makeEmpty(t, k);
    // Emptying also removes the keypad's matrix indexes. Otherwise k_NumDel, which has the same
    // index as k_Delete, would compete with it in keyConfigsByMapIndex and in the starting key
    // codes.
    for (KC k : {KC::k_NumLock, KC::k_Num0, KC::k_Num1, KC::k_Num2, KC::k_Num3, KC::k_Num4, KC::k_Num5, KC::k_Num6,
                KC::k_Num7, KC::k_Num8, KC::k_Num9, KC::k_NumReduce, KC::k_NumDivide, KC::k_NumMulti, KC::k_NumAdd,
                KC::k_NumDel, KC::k_NumEnter, KC::k_SuperA_P1, KC::k_SuperA_P2, KC::k_SuperB_P1, KC::k_SuperB_P2,
                KC::k_SuperX_P1, KC::k_SuperX_P2, KC::k_SuperY_P1, KC::k_SuperY_P2})
        makeEmpty(t, k);
    const double s = 32;
    // k_U is counted as 49 but stores 48, the number of k_Y, and k_I goes on with 50. The last
    // key, k_Fn2, gets 71.
    placeRows(t, {
        // Super key A is numbered before B although B is drawn left of it.
        {{KC::k_Ctrl, 26, 238, 42, s}, {KC::k_Option, 77, 238, 42, s}, {KC::k_Alt, 128, 238, 42, s},
         {KC::k_SpaceBar, 180, 238, 246, s}, {KC::k_Fn, 437, 238, s, s}, {KC::k_SuperA, 515, 238, s, s},
         {KC::k_SuperB, 474, 238, s, s}, {KC::k_Left, 556, 238, s, s}, {KC::k_Down, 596, 238, s, s},
         {KC::k_Right, 637, 238, s, s}},
        {{KC::k_Shift, 26, 197, 83, s}, {KC::k_Z, 119, 197, s, s}, {KC::k_X, 159, 197, s, s},
         {KC::k_C, 200, 197, s, s}, {KC::k_V, 241, 197, s, s}, {KC::k_B, 281, 197, s, s}, {KC::k_N, 322, 197, s, s},
         {KC::k_M, 363, 197, s, s}, {KC::kCOMMA, 404, 197, s, s}, {KC::kPERIOD, 445, 197, s, s},
         {KC::kSLASH, 486, 197, s, s}, {KC::k_rShift, 527, 197, 61, s}, {KC::k_Up, 596, 197, s, s},
         {KC::k_PgDn, 638, 197}},
        {{KC::k_CapsLock, 28, 156, 61, s}, {KC::k_A, 97, 156, s, s}, {KC::k_S, 138, 156, s, s},
         {KC::k_D, 179, 156, s, s}, {KC::k_F, 220, 156, s, s}, {KC::k_G, 262, 156, s, s}, {KC::k_H, 303, 156, s, s},
         {KC::k_J, 344, 156, s, s}, {KC::k_K, 385, 156, s, s}, {KC::k_L, 426, 156, s, s},
         {KC::kSEMICOLON, 465, 156, s, s}, {KC::kQUOTE, 506, 156, s, s}, {KC::k_Enter, 548, 156, 83, s},
         {KC::k_PgUp, 638, 156}},
        {{KC::k_Tab, 26, 116, 52, s}, {KC::k_Q, 87, 116, s, s}, {KC::k_W, 128, 116, s, s}, {KC::k_E, 169, 116, s, s},
         {KC::k_R, 210, 116, s, s}, {KC::k_T, 252, 116, s, s}, {KC::k_Y, 293, 116, s, s},
         {KC::k_U, 334, 116, s, s, 48}, {KC::k_I, 375, 116, s, s}, {KC::k_O, 416, 116, s, s},
         {KC::k_P, 457, 116, s, s}, {KC::kLBRACE, 496, 116, s, s}, {KC::kRBRACE, 537, 116, s, s},
         {KC::kBACKSLASH, 578, 116, 52, s}, {KC::k_Delete, 638, 116, s, s}},
        {{KC::kTILDE, 26, 75, s, s}, {KC::k_1, 67, 75, s, s}, {KC::k_2, 108, 75, s, s}, {KC::k_3, 150, 75, s, s},
         {KC::k_4, 191, 75, s, s}, {KC::k_5, 232, 75, s, s}, {KC::k_6, 273, 75, s, s}, {KC::k_7, 314, 75, s, s},
         {KC::k_8, 355, 75, s, s}, {KC::k_9, 396, 75, s, s}, {KC::k_0, 437, 75, s, s}, {KC::kMINUS, 478, 75, s, s},
         {KC::kEQUAL, 519, 75, s, s}, {KC::k_BackSpace, 559, 75, 72, s}, {KC::k_Fn2, 642, 75, s, s}},
    });
    at(t, KC::k_CapsLock).label = QStringLiteral("Caps Lock");
    // With the flag set, "FN2" is a localisation key that is looked up on each query; the category
    // and matrix index stay as the catalogue table gave them.
    Entry &fn2 = at(t, KC::k_Fn2);
    fn2.label = QStringLiteral("FN2");
    fn2.localised = true;
    at(t, KC::k_Fn).label = QStringLiteral("FN1");
    // Present but not drawn: Esc and F1-F12 with their numbers, the
    // editing keys without.
    at(t, KC::k_Esc).position = 75;
    // Relies on consecutive key codes from k_F1 to k_F12. The drawn rows end at 71, so 75 to 87
    // clash with none of them, and they equal the numbers these keys have in the standard picture.
    for (int i = 0; i < 12; ++i)
        at(t, KC(quint8(KC::k_F1) + i)).position = 76 + i;
    // Not drawn and without a position, yet the index makes the key appear in the reverse maps.
    Entry &pause = at(t, KC::k_Pause);
    pause.label = QStringLiteral("Pause");
    pause.mapIndex = M::MAP_PAUSE;
    return t;
}

// The tables are built once, on the first call, and C++ makes concurrent first calls wait for
// that. Legends are stored unlocalised, so a change of language needs no rebuild. `which` is used
// unchecked as an index, so a new KeyLayoutTable value needs a larger array and a line that fills
// its slot.
const Table &tableOf(KeyLayoutTable which)
{
    static const std::array<Table, 7> tables = [] {
        std::array<Table, 7> out;
        out[std::size_t(KeyLayoutTable::Standard)] = standardTable();
        // Crossing is applied here and not in standardTable, because the ISO tables start from
        // that function too and keep the straight order.
        crossPadKeys(out[std::size_t(KeyLayoutTable::Standard)]);
        for (KeyLayoutTable iso :
             {KeyLayoutTable::UK, KeyLayoutTable::German, KeyLayoutTable::French, KeyLayoutTable::Spanish})
            out[std::size_t(iso)] = isoTable(iso);
        out[std::size_t(KeyLayoutTable::Compact)] = compactTable();
        // This runs after compactTable has emptied the pad keys, so the B and Y pad keys have a
        // matrix index in this table but no frame, legend or position.
        crossPadKeys(out[std::size_t(KeyLayoutTable::Compact)]);
        out[std::size_t(KeyLayoutTable::Default)] = defaultTable();
        return out;
    }();
    return tables[std::size_t(which)];
}

} // namespace

KeyLayoutInfo keyLayoutInfoAt(KeyLayoutTable table, int index, KeyLayoutOptions options)
{
    if (index < 0 || index >= keyConfigCount)
        return {};
    const Entry &e = tableOf(table)[std::size_t(index)];
    KeyLayoutInfo info;
    info.keyType = e.keyType;
    info.frame = e.frame;
    info.mapIndex = e.mapIndex;
    info.position = e.position;
    // The symbol legend wins over a localised one, and a key without one falls through to its
    // normal legend. French k_1 reads "&" normally and "1" in symbol mode.
    if (options.symbolMode && !e.symbol.isEmpty())
        info.label = e.symbol;
    else if (e.localised)
        info.label = Localizer::instance()->text(e.label) + e.suffix;
    else
        info.label = e.label;

    // The 68-key keyboard's second edition swaps Option and Command.
    const KC key = keyCatalogue().at(std::size_t(index)).key;
    // Comes last so that it overrides what the table gave. k_Option goes from position 1 and
    // MAP_L_WIN to position 2 and MAP_L_ALT, and k_Alt the other way; the frames are not changed.
    if (table == KeyLayoutTable::Default && options.modelNumber != 0 && (key == KC::k_Option || key == KC::k_Alt)) {
        const bool option = key == KC::k_Option;
        info.label = option ? QStringLiteral("Option") : QStringLiteral("Command");
        info.mapIndex = option ? M::MAP_L_ALT : M::MAP_L_WIN;
        info.position = option ? 2 : 1;
    }
    return info;
}

KeyLayoutInfo keyLayoutInfo(KeyLayoutTable table, KeyConfig key, KeyLayoutOptions options)
{
    return keyLayoutInfoAt(table, keyIndex(key), options);
}

std::map<MapKeyboardType, KeyConfig> keyConfigsByMapIndex() { return keyConfigsByMapIndex(KeyLayoutTable::Default, false); }

std::map<MapKeyboardType, KeyConfig> keyConfigsByMapIndex(KeyLayoutTable table, bool withUnplaced)
{
    std::map<MapKeyboardType, KeyConfig> out;
    for (const KeyCatalogueEntry &e : keyCatalogue()) {
        // Asks with default options, so the model number's Option and Command swap does not show
        // in the map. The full record is built for each key, which means Localizer is consulted
        // although only the index is used.
        const MapKeyboardType at = keyLayoutInfo(table, e.key).mapIndex;
        if (withUnplaced || at != MapKeyboardType::MAP_MAX)
            out[at] = e.key;
    }
    return out;
}

std::array<quint8, mapKeyboardTypeCount> defaultKeyCodesByMapIndex()
{
    // Zero-filled first, so an index that no key has reads as 0.
    std::array<quint8, mapKeyboardTypeCount> codes{};
    for (const auto &[at, key] : keyConfigsByMapIndex()) {
        const int p = int(at);
        // Keeps the write inside the array should a table ever hold a larger index; keys under
        // MAP_MAX are already left out of this map.
        if (p >= 0 && p < mapKeyboardTypeCount)
            codes[std::size_t(p)] = quint8(key);
    }
    return codes;
}

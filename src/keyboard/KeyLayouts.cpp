#include "keyboard/KeyLayouts.h"

#include "platform/Localizer.h"

#include <array>
#include <initializer_list>
#include <vector>

using K = KeyConfig;
using M = MapKeyboardType;

MapKeyboardType matrixIndexOf(KeyConfig key)
{
    const int i = keyIndex(key);
    const auto at = [](K first) { return keyIndex(first); };
    if (i >= at(K::k_A) && i <= at(K::k_Z))
        return M(int(M::MAP_A) + i - at(K::k_A));
    if (i >= at(K::k_1) && i <= at(K::k_0))
        return M(int(M::MAP_1) + i - at(K::k_1));
    if (i >= at(K::k_F1) && i <= at(K::k_F12))
        return M(int(M::MAP_F1) + i - at(K::k_F1));
    if (i >= at(K::k_Num1) && i <= at(K::k_Num9))
        return M(int(M::MAPPAD_1) + i - at(K::k_Num1));
    if (i >= at(K::k_SuperA_P1) && i <= at(K::k_SuperY_P2))
        return M(int(M::MAPPAD_A_P1) + i - at(K::k_SuperA_P1));
    switch (key) {
    case K::k_Num0: return M::MAPPAD_0;
    case K::k_Enter: return M::MAP_ENTER;
    case K::k_Esc: return M::MAP_ESC;
    case K::k_BackSpace: return M::MAP_BACKSPACE;
    case K::k_Tab: return M::MAP_TAB;
    case K::k_SpaceBar: return M::MAP_SPACE;
    case K::kMINUS: return M::MAP_MINUS;
    case K::kEQUAL: return M::MAP_EQUAL;
    case K::kLBRACE: return M::MAP_LBRACE;
    case K::kRBRACE: return M::MAP_RBRACE;
    case K::kBACKSLASH: return M::MAP_BACKSLASH;
    case K::kSEMICOLON: return M::MAP_SEMICOLON;
    case K::kQUOTE: return M::MAP_QUOTE;
    case K::kTILDE: return M::MAP_TILDE;
    case K::kCOMMA: return M::MAP_COMMA;
    case K::kPERIOD: return M::MAP_PERIOD;
    case K::kSLASH: return M::MAP_SLASH;
    case K::k_CapsLock: return M::MAP_CAPITAL;
    case K::k_Prtsc: return M::MAP_PRINTSCREEN;
    case K::k_scrollLock: return M::MAP_SCR_LOCK;
    case K::k_Insert: return M::MAP_INSERT;
    case K::k_Home: return M::MAP_HOME;
    case K::k_PgUp: return M::MAP_PAGE_UP;
    case K::k_Delete: return M::MAP_DELETE;
    case K::k_End: return M::MAP_END;
    case K::k_PgDn: return M::MAP_PAGE_DOWN;
    case K::k_Right: return M::MAP_RIGHT;
    case K::k_Left: return M::MAP_LEFT;
    case K::k_Down: return M::MAP_DOWN;
    case K::k_Up: return M::MAP_UP;
    case K::k_NumLock: return M::MAP_NUM_LOCK;
    case K::k_NumDivide: return M::MAPPAD_SLASH;
    case K::k_NumMulti: return M::MAPPAD_ASTERIX;
    case K::k_NumReduce: return M::MAPPAD_MINUS;
    case K::k_NumAdd: return M::MAPPAD_PLUS;
    case K::k_NumEnter: return M::MAPPAD_ENTER;
    // The keypad period shares the Delete key's index on these keyboards.
    case K::k_NumDel: return M::MAP_DELETE;
    case K::k_Ctrl: return M::MAP_L_CTRL;
    case K::k_Shift: return M::MAP_L_SHIFT;
    case K::k_Alt: return M::MAP_L_ALT;
    case K::k_Option: return M::MAP_L_WIN;
    case K::k_rCtrl: return M::MAP_R_CTRL;
    case K::k_rShift: return M::MAP_R_SHIFT;
    case K::k_rAlt: return M::MAP_R_ALT;
    case K::k_rOption: return M::MAP_R_WIN;
    case K::k_SuperA: return M::MAP_SUPER_A;
    case K::k_SuperB: return M::MAP_SUPER_B;
    default: return M::MAP_MAX;
    }
}

namespace {

// One entry while a table is built: the legend is kept as written (a
// localisation key when `localised`) and finished at lookup.
struct Entry {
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
    K key;
    double x;
    double y;
    double w = 34;
    double h = 34;
    int shares = -1;
    bool skip = false;
};
constexpr K Skip = K::k_None;
Placed skipOne() { return {Skip, 0, 0, 0, 0, -1, true}; }

Entry &at(Table &t, K key) { return t[std::size_t(keyIndex(key))]; }

// Every key as the catalogue names it, not drawn.
Table catalogueTable()
{
    Table t;
    for (int i = 0; i < keyConfigCount; ++i) {
        const auto &c = keyCatalogue().at(std::size_t(i));
        Entry &e = t[std::size_t(i)];
        e.keyType = c.category;
        e.label = QString::fromUtf8(c.label);
        e.localised = c.localised;
        (c.localised ? e.suffix : e.symbol) = QString::fromUtf8(c.extra);
        e.mapIndex = matrixIndexOf(c.key);
    }
    for (K k : {K::k_Pause, K::kNUMBER})
        at(t, k).mapIndex = M::MAP_MAX;
    return t;
}

void makeEmpty(Table &t, K key) { at(t, key) = Entry{}; }

// Places the rows (bottom row first) and numbers the keys row by row;
// after the space bar the numbers 4-7 are skipped.
void placeRows(Table &t, std::initializer_list<std::vector<Placed>> rows)
{
    int next = 0;
    for (const auto &row : rows) {
        for (const Placed &p : row) {
            const int number = next++;
            if (p.skip)
                continue;
            Entry &e = at(t, p.key);
            e.frame = {p.x, p.y, p.w, p.h};
            e.position = p.shares >= 0 ? p.shares : number;
            if (p.key == K::k_SpaceBar)
                next = 8;
        }
    }
}

void placeNoPosition(Table &t, K key, KeyFrame frame)
{
    at(t, key).frame = frame;
    at(t, key).position = KeyLayoutInfo::noPosition;
}

Table standardTable()
{
    Table t = catalogueTable();
    for (K k : {K::kNUMBER, K::k_UkSpecial, K::k_None, K::k_Fn2})
        makeEmpty(t, k);
    placeRows(t, {
        {{K::k_Ctrl, 24, 252, 44}, {K::k_Option, 68, 252, 44}, {K::k_Alt, 112, 252, 44},
         {K::k_SpaceBar, 159, 252, 219}, {K::k_rAlt, 380, 252, 44}, {K::k_SuperA, 424, 252, 44},
         {K::k_SuperB, 468, 252, 44}, {K::k_rCtrl, 512, 252, 44}, {K::k_Left, 567, 252, 36},
         {K::k_Down, 602, 252, 36}, {K::k_Right, 638, 252, 36}},
        {{K::k_Shift, 24, 217, 80}, {K::k_Z, 104, 217}, {K::k_X, 141, 217}, {K::k_C, 176, 217},
         {K::k_V, 211, 217}, {K::k_B, 247, 217}, {K::k_N, 282, 217}, {K::k_M, 317, 217},
         {K::kCOMMA, 353, 217}, {K::kPERIOD, 388, 217}, {K::kSLASH, 423, 217}, {K::k_rShift, 459, 217, 96},
         {K::k_Up, 602, 217, 36}},
        {{K::k_CapsLock, 24, 182, 61}, {K::k_A, 88, 182}, {K::k_S, 123, 182}, {K::k_D, 159, 182},
         {K::k_F, 194, 182}, {K::k_G, 229, 182}, {K::k_H, 264, 182}, {K::k_J, 300, 182}, {K::k_K, 337, 182},
         {K::k_L, 370, 182}, {K::kSEMICOLON, 406, 182}, {K::kQUOTE, 441, 182}, {K::k_Enter, 477, 182, 78}},
        {{K::k_Tab, 26, 146, 51}, {K::k_Q, 79, 148}, {K::k_W, 114, 148}, {K::k_E, 149, 148},
         {K::k_R, 185, 148}, {K::k_T, 220, 148}, {K::k_Y, 256, 148}, {K::k_U, 291, 148}, {K::k_I, 326, 148},
         {K::k_O, 361, 148}, {K::k_P, 397, 148}, {K::kLBRACE, 432, 146}, {K::kRBRACE, 468, 146},
         {K::kBACKSLASH, 503, 146, 52}, {K::k_Delete, 566, 146, 36}, {K::k_End, 602, 146, 36},
         {K::k_PgDn, 638, 146, 36}},
        {{K::kTILDE, 24, 111}, {K::k_1, 61, 111}, {K::k_2, 96, 111}, {K::k_3, 132, 111}, {K::k_4, 169, 111},
         {K::k_5, 202, 111}, {K::k_6, 238, 111}, {K::k_7, 273, 111}, {K::k_8, 308, 111}, {K::k_9, 344, 111},
         {K::k_0, 379, 111}, {K::kMINUS, 415, 111}, {K::kEQUAL, 450, 111}, {K::k_BackSpace, 486, 110, 69},
         {K::k_Insert, 566, 110, 36}, {K::k_Home, 602, 110, 36}, {K::k_PgUp, 638, 110, 36}},
        {{K::k_Esc, 24, 64}, {K::k_F1, 96, 64}, {K::k_F2, 132, 64}, {K::k_F3, 167, 64}, {K::k_F4, 203, 64},
         {K::k_F5, 256, 64}, {K::k_F6, 291, 64}, {K::k_F7, 327, 64}, {K::k_F8, 362, 64},
         {K::k_F9, 414, 64, 36, 36}, {K::k_F10, 449, 64, 36}, {K::k_F11, 485, 64}, {K::k_F12, 521, 64},
         {K::k_Prtsc, 566, 64, 36}, {K::k_scrollLock, 602, 64, 36}, {K::k_Fn, 638, 64, 36}},
    });
    for (K k : {K::k_SuperA_P1, K::k_SuperB_P1, K::k_SuperX_P1, K::k_SuperY_P1})
        placeNoPosition(t, k, {110, 10, 80, 80});
    for (K k : {K::k_SuperA_P2, K::k_SuperB_P2, K::k_SuperX_P2, K::k_SuperY_P2})
        placeNoPosition(t, k, {10, 10, 80, 80});
    return t;
}

// The standard picture's pad keys cross the B and Y slots.
void crossPadKeys(Table &t)
{
    at(t, K::k_SuperB_P1).mapIndex = M::MAPPAD_B_P2;
    at(t, K::k_SuperB_P2).mapIndex = M::MAPPAD_B_P1;
    at(t, K::k_SuperY_P1).mapIndex = M::MAPPAD_Y_P2;
    at(t, K::k_SuperY_P2).mapIndex = M::MAPPAD_Y_P1;
}

struct IsoLabels {
    // Symbol-mode legends of the digit keys 1..0 that differ.
    std::vector<std::pair<K, const char *>> symbols;
    std::vector<std::pair<K, const char *>> labels;
};

Table isoTable(KeyLayoutTable which)
{
    Table t = standardTable();
    const bool french = which == KeyLayoutTable::French;
    at(t, K::k_CapsLock).label = QStringLiteral("Caps Lock");
    // Positions by the ISO picture: one undrawn key after the left Shift,
    // the tall Enter in the top letter row.
    const Placed m = french ? Placed{K::kSEMICOLON, 317, 217} : Placed{K::k_M, 317, 217};
    const Placed semicolon = french ? Placed{K::k_M, 406, 182} : Placed{K::kSEMICOLON, 406, 182};
    placeRows(t, {
        {{K::k_Ctrl, 24, 252, 44}, {K::k_Option, 68, 252, 44}, {K::k_Alt, 112, 252, 44},
         {K::k_SpaceBar, 159, 252, 219}, {K::k_rAlt, 380, 252, 44}, {K::k_SuperA, 424, 252, 44},
         {K::k_SuperB, 468, 252, 44}, {K::k_rCtrl, 512, 252, 44}, {K::k_Left, 567, 252, 36},
         {K::k_Down, 602, 252, 36}, {K::k_Right, 638, 252, 36}},
        {{K::k_Shift, 24, 217, 44}, skipOne(), {K::k_Z, 104, 217}, {K::k_X, 141, 217}, {K::k_C, 176, 217},
         {K::k_V, 211, 217}, {K::k_B, 247, 217}, {K::k_N, 282, 217}, m, {K::kCOMMA, 353, 217},
         {K::kPERIOD, 388, 217}, {K::kSLASH, 423, 217}, {K::k_rShift, 459, 217, 96, 34, 26},
         {K::k_Up, 602, 217, 36}},
        {{K::k_CapsLock, 24, 182, 61}, {K::k_A, 88, 182}, {K::k_S, 123, 182}, {K::k_D, 159, 182},
         {K::k_F, 194, 182}, {K::k_G, 229, 182, 34, 34, 35}, {K::k_H, 264, 182}, {K::k_J, 300, 182},
         {K::k_K, 337, 182}, {K::k_L, 370, 182}, semicolon, {K::kQUOTE, 441, 182}, {K::kBACKSLASH, 477, 182}},
        {{K::k_Tab, 26, 146, 51}, {K::k_Q, 79, 148}, {K::k_W, 114, 148}, {K::k_E, 149, 148},
         {K::k_R, 185, 148}, {K::k_T, 220, 148}, {K::k_Y, 256, 148}, {K::k_U, 291, 148}, {K::k_I, 326, 148},
         {K::k_O, 361, 148}, {K::k_P, 397, 148}, {K::kLBRACE, 432, 146}, {K::kRBRACE, 468, 146},
         {K::k_Enter, 513, 146, 38, 70}, {K::k_Delete, 566, 146, 36}, {K::k_End, 602, 146, 36},
         {K::k_PgDn, 638, 146, 36}},
        {{K::kTILDE, 24, 111}, {K::k_1, 61, 111}, {K::k_2, 96, 111}, {K::k_3, 132, 111}, {K::k_4, 169, 111},
         {K::k_5, 202, 111}, {K::k_6, 238, 111}, {K::k_7, 273, 111}, {K::k_8, 308, 111}, {K::k_9, 344, 111},
         {K::k_0, 379, 111}, {K::kMINUS, 415, 111}, {K::kEQUAL, 450, 111}, {K::k_BackSpace, 486, 110, 69},
         {K::k_Insert, 566, 110, 36}, {K::k_Home, 602, 110, 36}, {K::k_PgUp, 638, 110, 36}},
        {{K::k_Esc, 24, 64}, {K::k_F1, 96, 64}, {K::k_F2, 132, 64}, {K::k_F3, 167, 64}, {K::k_F4, 203, 64},
         {K::k_F5, 256, 64}, {K::k_F6, 291, 64}, {K::k_F7, 327, 64}, {K::k_F8, 362, 64},
         {K::k_F9, 414, 64, 36, 36}, {K::k_F10, 449, 64, 36}, {K::k_F11, 485, 64}, {K::k_F12, 521, 64},
         {K::k_Prtsc, 566, 64, 36}, {K::k_scrollLock, 602, 64, 36}, {K::k_Fn, 638, 64, 36}},
    });

    auto label = [&](K k, const char *text) { at(t, k).label = QString::fromUtf8(text); };
    auto symbol = [&](K k, const char *text) { at(t, k).symbol = QString::fromUtf8(text); };
    auto remap = [&](K k, const char *text, M index) {
        label(k, text);
        at(t, k).mapIndex = index;
    };
    auto continental = [&](const char *three) {
        symbol(K::k_2, "\"");
        symbol(K::k_3, three);
        symbol(K::k_6, "&");
        symbol(K::k_7, "/");
        symbol(K::k_8, "(");
        symbol(K::k_9, ")");
        symbol(K::k_0, "=");
    };
    switch (which) {
    case KeyLayoutTable::UK:
        symbol(K::k_2, "\"");
        symbol(K::k_3, "£");
        label(K::kBACKSLASH, "~VV#");
        label(K::kQUOTE, "@VV'");
        label(K::kTILDE, "¬VV`");
        break;
    case KeyLayoutTable::German:
        remap(K::k_Z, "Y", M::MAP_Y);
        remap(K::k_Y, "Z", M::MAP_Z);
        continental("§");
        label(K::kMINUS, "?VVß");
        label(K::kEQUAL, "`VV´");
        label(K::kLBRACE, "ÜVVü");
        label(K::kRBRACE, "*VV+");
        label(K::kBACKSLASH, "'VV#");
        label(K::kSEMICOLON, "ÖVVö");
        label(K::kQUOTE, "ÄVVä");
        label(K::kTILDE, "°VV^");
        label(K::kCOMMA, ";VV,");
        label(K::kPERIOD, ":VV.");
        label(K::kSLASH, "_VV-");
        break;
    case KeyLayoutTable::French: {
        remap(K::k_A, "Q", M::MAP_Q);
        remap(K::k_Q, "A", M::MAP_A);
        remap(K::k_W, "Z", M::MAP_Z);
        remap(K::k_Z, "W", M::MAP_W);
        // The number row shows the unshifted legends; symbol mode the digits.
        const std::array<const char *, 10> legends = {"&", "é", "\"", "'", "(", "-", "è", "_", "ç", "à"};
        const std::array<const char *, 10> digits = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0"};
        for (int i = 0; i < 10; ++i) {
            const K k = K(quint8(K::k_1) + i);
            label(k, legends.at(std::size_t(i)));
            symbol(k, digits.at(std::size_t(i)));
        }
        label(K::kMINUS, "°VV)");
        label(K::kLBRACE, "¨VV^");
        label(K::kRBRACE, "£VV$");
        label(K::kBACKSLASH, "μVV*");
        label(K::kSEMICOLON, "?VV,");
        label(K::kQUOTE, "%VVù");
        label(K::kTILDE, ">VV²");
        label(K::kCOMMA, ".VV:");
        label(K::kPERIOD, "/VV:");
        label(K::kSLASH, "§VV!");
        break;
    }
    case KeyLayoutTable::Spanish:
        continental("·");
        label(K::kMINUS, "?VV'");
        label(K::kEQUAL, "¿VV¡");
        label(K::kLBRACE, "^VV`");
        label(K::kRBRACE, "*VV+");
        label(K::kBACKSLASH, "ÇVVç");
        label(K::kSEMICOLON, "ÑVVñ");
        label(K::kQUOTE, "¨VV´");
        label(K::kCOMMA, ";VV,");
        label(K::kPERIOD, ":VV.");
        label(K::kSLASH, "_VV-");
        break;
    default:
        break;
    }
    return t;
}

Table compactTable()
{
    Table t = standardTable();
    for (int i = 0; i < keyConfigCount; ++i) {
        KeyFrame &f = t[std::size_t(i)].frame;
        if (f.isNull())
            continue;
        f.height = 32.6;
        if (f.width == 34 || f.width == 36)
            f.width = 32.6;
    }
    auto move = [&](K k, std::optional<double> x, std::optional<double> y = std::nullopt) {
        KeyFrame &f = at(t, k).frame;
        if (x)
            f.x = *x;
        if (y)
            f.y = *y;
    };
    at(t, K::k_CapsLock).frame.width = 59;
    at(t, K::k_Shift).frame.width = 76;
    at(t, K::k_rShift).frame.width = 93;
    for (K k : {K::k_Ctrl, K::k_Option, K::k_Alt, K::k_rAlt, K::k_rCtrl, K::k_SuperA, K::k_SuperB})
        at(t, k).frame.width = 41;
    for (K k : {K::k_Esc, K::k_F1, K::k_F2, K::k_F3, K::k_F4, K::k_F5, K::k_F6, K::k_F7, K::k_F8, K::k_F9,
                K::k_F10, K::k_F11, K::k_F12, K::k_Prtsc, K::k_scrollLock, K::k_Fn})
        move(k, std::nullopt, 70);
    move(K::k_Esc, 27);
    move(K::kTILDE, 27);
    for (K k : {K::k_Q, K::k_W, K::k_E, K::k_R, K::k_T, K::k_Y, K::k_U, K::k_I, K::k_O, K::k_P})
        move(k, std::nullopt, 146);
    move(K::k_H, 266);
    move(K::k_CapsLock, 27);
    move(K::k_Shift, 27);
    move(K::k_Ctrl, 27);
    move(K::k_Option, 70);
    move(K::k_Alt, 114);
    move(K::k_SuperB, 424);
    move(K::k_SuperA, 466);
    for (K k : {K::k_SuperA_P1, K::k_SuperA_P2, K::k_SuperB_P1, K::k_SuperB_P2, K::k_SuperX_P1, K::k_SuperX_P2,
                K::k_SuperY_P1, K::k_SuperY_P2})
        makeEmpty(t, k);
    return t;
}

Table defaultTable()
{
    Table t = catalogueTable();
    for (K k : {K::kNUMBER, K::k_UkSpecial, K::k_None})
        makeEmpty(t, k);
    for (K k : {K::k_NumLock, K::k_Num0, K::k_Num1, K::k_Num2, K::k_Num3, K::k_Num4, K::k_Num5, K::k_Num6,
                K::k_Num7, K::k_Num8, K::k_Num9, K::k_NumReduce, K::k_NumDivide, K::k_NumMulti, K::k_NumAdd,
                K::k_NumDel, K::k_NumEnter, K::k_SuperA_P1, K::k_SuperA_P2, K::k_SuperB_P1, K::k_SuperB_P2,
                K::k_SuperX_P1, K::k_SuperX_P2, K::k_SuperY_P1, K::k_SuperY_P2})
        makeEmpty(t, k);
    const double s = 32;
    placeRows(t, {
        // Super key A is numbered before B although B is drawn left of it.
        {{K::k_Ctrl, 26, 238, 42, s}, {K::k_Option, 77, 238, 42, s}, {K::k_Alt, 128, 238, 42, s},
         {K::k_SpaceBar, 180, 238, 246, s}, {K::k_Fn, 437, 238, s, s}, {K::k_SuperA, 515, 238, s, s},
         {K::k_SuperB, 474, 238, s, s}, {K::k_Left, 556, 238, s, s}, {K::k_Down, 596, 238, s, s},
         {K::k_Right, 637, 238, s, s}},
        {{K::k_Shift, 26, 197, 83, s}, {K::k_Z, 119, 197, s, s}, {K::k_X, 159, 197, s, s},
         {K::k_C, 200, 197, s, s}, {K::k_V, 241, 197, s, s}, {K::k_B, 281, 197, s, s}, {K::k_N, 322, 197, s, s},
         {K::k_M, 363, 197, s, s}, {K::kCOMMA, 404, 197, s, s}, {K::kPERIOD, 445, 197, s, s},
         {K::kSLASH, 486, 197, s, s}, {K::k_rShift, 527, 197, 61, s}, {K::k_Up, 596, 197, s, s},
         {K::k_PgDn, 638, 197}},
        {{K::k_CapsLock, 28, 156, 61, s}, {K::k_A, 97, 156, s, s}, {K::k_S, 138, 156, s, s},
         {K::k_D, 179, 156, s, s}, {K::k_F, 220, 156, s, s}, {K::k_G, 262, 156, s, s}, {K::k_H, 303, 156, s, s},
         {K::k_J, 344, 156, s, s}, {K::k_K, 385, 156, s, s}, {K::k_L, 426, 156, s, s},
         {K::kSEMICOLON, 465, 156, s, s}, {K::kQUOTE, 506, 156, s, s}, {K::k_Enter, 548, 156, 83, s},
         {K::k_PgUp, 638, 156}},
        {{K::k_Tab, 26, 116, 52, s}, {K::k_Q, 87, 116, s, s}, {K::k_W, 128, 116, s, s}, {K::k_E, 169, 116, s, s},
         {K::k_R, 210, 116, s, s}, {K::k_T, 252, 116, s, s}, {K::k_Y, 293, 116, s, s},
         {K::k_U, 334, 116, s, s, 48}, {K::k_I, 375, 116, s, s}, {K::k_O, 416, 116, s, s},
         {K::k_P, 457, 116, s, s}, {K::kLBRACE, 496, 116, s, s}, {K::kRBRACE, 537, 116, s, s},
         {K::kBACKSLASH, 578, 116, 52, s}, {K::k_Delete, 638, 116, s, s}},
        {{K::kTILDE, 26, 75, s, s}, {K::k_1, 67, 75, s, s}, {K::k_2, 108, 75, s, s}, {K::k_3, 150, 75, s, s},
         {K::k_4, 191, 75, s, s}, {K::k_5, 232, 75, s, s}, {K::k_6, 273, 75, s, s}, {K::k_7, 314, 75, s, s},
         {K::k_8, 355, 75, s, s}, {K::k_9, 396, 75, s, s}, {K::k_0, 437, 75, s, s}, {K::kMINUS, 478, 75, s, s},
         {K::kEQUAL, 519, 75, s, s}, {K::k_BackSpace, 559, 75, 72, s}, {K::k_Fn2, 642, 75, s, s}},
    });
    at(t, K::k_CapsLock).label = QStringLiteral("Caps Lock");
    Entry &fn2 = at(t, K::k_Fn2);
    fn2.label = QStringLiteral("FN2");
    fn2.localised = true;
    at(t, K::k_Fn).label = QStringLiteral("FN1");
    // Present but not drawn: Esc and F1-F12 with their numbers, the
    // editing keys without.
    at(t, K::k_Esc).position = 75;
    for (int i = 0; i < 12; ++i)
        at(t, K(quint8(K::k_F1) + i)).position = 76 + i;
    Entry &pause = at(t, K::k_Pause);
    pause.label = QStringLiteral("Pause");
    pause.mapIndex = M::MAP_PAUSE;
    return t;
}

const Table &tableOf(KeyLayoutTable which)
{
    static const std::array<Table, 7> tables = [] {
        std::array<Table, 7> out;
        out[std::size_t(KeyLayoutTable::Standard)] = standardTable();
        crossPadKeys(out[std::size_t(KeyLayoutTable::Standard)]);
        for (KeyLayoutTable iso :
             {KeyLayoutTable::UK, KeyLayoutTable::German, KeyLayoutTable::French, KeyLayoutTable::Spanish})
            out[std::size_t(iso)] = isoTable(iso);
        out[std::size_t(KeyLayoutTable::Compact)] = compactTable();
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
    if (options.symbolMode && !e.symbol.isEmpty())
        info.label = e.symbol;
    else if (e.localised)
        info.label = Localizer::instance()->text(e.label) + e.suffix;
    else
        info.label = e.label;

    // The 68-key keyboard's second edition swaps Option and Command.
    const K key = keyCatalogue().at(std::size_t(index)).key;
    if (table == KeyLayoutTable::Default && options.modelNumber != 0 && (key == K::k_Option || key == K::k_Alt)) {
        const bool option = key == K::k_Option;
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

std::map<MapKeyboardType, KeyConfig> keyConfigsByMapIndex()
{
    std::map<MapKeyboardType, KeyConfig> out;
    for (const KeyCatalogueEntry &e : keyCatalogue()) {
        const MapKeyboardType at = defaultKeyInfoForIndex(e.key).mapIndex;
        if (at != MapKeyboardType::MAP_MAX)
            out[at] = e.key;
    }
    return out;
}

std::array<quint8, mapKeyboardTypeCount> defaultKeyCodesByMapIndex()
{
    std::array<quint8, mapKeyboardTypeCount> codes{};
    for (const auto &[at, key] : keyConfigsByMapIndex()) {
        const int p = int(at);
        if (p >= 0 && p < mapKeyboardTypeCount)
            codes[std::size_t(p)] = quint8(key);
    }
    return codes;
}

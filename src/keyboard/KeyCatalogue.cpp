/*
 * Holds the fixed catalogue of keys and answers lookups on it by row, by raw key code and by name,
 * along with the localised titles of the key categories. Row order matters: it is the key index
 * used here, and searches elsewhere that stop at the first match depend on it. A reverse table
 * from code to row is built once from the catalogue, so lookups by code need no search. The shared
 * KeyClass object, which carries key names and the symbol flag between the builder and the
 * decoder, is created here too.
 */
#include "keyboard/KeyCatalogue.h"

#include "platform/Localizer.h"

// Returns a reference to one static table, so entries and pointers into it stay valid for the rest
// of the run.
const std::array<KeyCatalogueEntry, keyConfigCount> &keyCatalogue()
{
    // The rows must match keyConfigCount: too many do not compile, while too few leave default
    // entries at the end. In labels such as "{VV[" the text before VV is the character typed with
    // Shift and the text after it the plain one; symbolMapping and assignedKeyCodeName rely on
    // that form. Some rows have an empty label, and the super keys all share one label and differ
    // in the column after it, so a label alone does not always identify a key.
    static const std::array<KeyCatalogueEntry, keyConfigCount> table = {{
    {KeyConfig::k_F1, "k_F1", 4, "F1", "", false},
    {KeyConfig::k_F2, "k_F2", 4, "F2", "", false},
    {KeyConfig::k_F3, "k_F3", 4, "F3", "", false},
    {KeyConfig::k_F4, "k_F4", 4, "F4", "", false},
    {KeyConfig::k_F5, "k_F5", 4, "F5", "", false},
    {KeyConfig::k_F6, "k_F6", 4, "F6", "", false},
    {KeyConfig::k_F7, "k_F7", 4, "F7", "", false},
    {KeyConfig::k_F8, "k_F8", 4, "F8", "", false},
    {KeyConfig::k_F9, "k_F9", 4, "F9", "", false},
    {KeyConfig::k_F10, "k_F10", 4, "F10", "", false},
    {KeyConfig::k_F11, "k_F11", 4, "F11", "", false},
    {KeyConfig::k_F12, "k_F12", 4, "F12", "", false},
    {KeyConfig::k_F13, "k_F13", 4, "F13", "", false},
    {KeyConfig::k_F14, "k_F14", 4, "F14", "", false},
    {KeyConfig::k_F15, "k_F15", 4, "F15", "", false},
    {KeyConfig::k_F16, "k_F16", 4, "F16", "", false},
    {KeyConfig::k_F17, "k_F17", 4, "F17", "", false},
    {KeyConfig::k_F18, "k_F18", 4, "F18", "", false},
    {KeyConfig::k_F19, "k_F19", 4, "F19", "", false},
    {KeyConfig::k_F20, "k_F20", 4, "F20", "", false},
    {KeyConfig::k_F21, "k_F21", 4, "F21", "", false},
    {KeyConfig::k_F22, "k_F22", 4, "F22", "", false},
    {KeyConfig::k_F23, "k_F23", 4, "F23", "", false},
    {KeyConfig::k_F24, "k_F24", 4, "F24", "", false},
    {KeyConfig::k_A, "k_A", 2, "A", "", false},
    {KeyConfig::k_B, "k_B", 2, "B", "", false},
    {KeyConfig::k_C, "k_C", 2, "C", "", false},
    {KeyConfig::k_D, "k_D", 2, "D", "", false},
    {KeyConfig::k_E, "k_E", 2, "E", "", false},
    {KeyConfig::k_F, "k_F", 2, "F", "", false},
    {KeyConfig::k_G, "k_G", 2, "G", "", false},
    {KeyConfig::k_H, "k_H", 2, "H", "", false},
    {KeyConfig::k_I, "k_I", 2, "I", "", false},
    {KeyConfig::k_J, "k_J", 2, "J", "", false},
    {KeyConfig::k_K, "k_K", 2, "K", "", false},
    {KeyConfig::k_L, "k_L", 2, "L", "", false},
    {KeyConfig::k_M, "k_M", 2, "M", "", false},
    {KeyConfig::k_N, "k_N", 2, "N", "", false},
    {KeyConfig::k_O, "k_O", 2, "O", "", false},
    {KeyConfig::k_P, "k_P", 2, "P", "", false},
    {KeyConfig::k_Q, "k_Q", 2, "Q", "", false},
    {KeyConfig::k_R, "k_R", 2, "R", "", false},
    {KeyConfig::k_S, "k_S", 2, "S", "", false},
    {KeyConfig::k_T, "k_T", 2, "T", "", false},
    {KeyConfig::k_U, "k_U", 2, "U", "", false},
    {KeyConfig::k_V, "k_V", 2, "V", "", false},
    {KeyConfig::k_W, "k_W", 2, "W", "", false},
    {KeyConfig::k_X, "k_X", 2, "X", "", false},
    {KeyConfig::k_Y, "k_Y", 2, "Y", "", false},
    {KeyConfig::k_Z, "k_Z", 2, "Z", "", false},
    {KeyConfig::k_1, "k_1", 66, "1", "!", false},
    {KeyConfig::k_2, "k_2", 66, "2", "@", false},
    {KeyConfig::k_3, "k_3", 66, "3", "#", false},
    {KeyConfig::k_4, "k_4", 66, "4", "$", false},
    {KeyConfig::k_5, "k_5", 66, "5", "%", false},
    {KeyConfig::k_6, "k_6", 66, "6", "^", false},
    {KeyConfig::k_7, "k_7", 66, "7", "&", false},
    {KeyConfig::k_8, "k_8", 66, "8", "*", false},
    {KeyConfig::k_9, "k_9", 66, "9", "(", false},
    {KeyConfig::k_0, "k_0", 66, "0", ")", false},
    {KeyConfig::k_NumLock, "k_NumLock", 8, "Num Lock", "", false},
    {KeyConfig::k_Num0, "k_Num0", 8, "Num 0", "", false},
    {KeyConfig::k_Num1, "k_Num1", 8, "Num 1", "", false},
    {KeyConfig::k_Num2, "k_Num2", 8, "Num 2", "", false},
    {KeyConfig::k_Num3, "k_Num3", 8, "Num 3", "", false},
    {KeyConfig::k_Num4, "k_Num4", 8, "Num 4", "", false},
    {KeyConfig::k_Num5, "k_Num5", 8, "Num 5", "", false},
    {KeyConfig::k_Num6, "k_Num6", 8, "Num 6", "", false},
    {KeyConfig::k_Num7, "k_Num7", 8, "Num 7", "", false},
    {KeyConfig::k_Num8, "k_Num8", 8, "Num 8", "", false},
    {KeyConfig::k_Num9, "k_Num9", 8, "Num 9", "", false},
    {KeyConfig::k_NumReduce, "k_NumReduce", 8, "Num -", "", false},
    {KeyConfig::k_NumDivide, "k_NumDivide", 8, "Num /", "", false},
    {KeyConfig::k_NumMulti, "k_NumMulti", 8, "Num *", "", false},
    {KeyConfig::k_NumAdd, "k_NumAdd", 8, "Num +", "", false},
    {KeyConfig::k_NumDel, "k_NumDel", 8, "Num .", "", false},
    {KeyConfig::k_NumEnter, "k_NumEnter", 8, "Num Enter", "", false},
    {KeyConfig::k_Enter, "k_Enter", 16, "Enter", "", false},
    {KeyConfig::k_Esc, "k_Esc", 16, "Esc", "", false},
    {KeyConfig::k_Up, "k_Up", 16, "Up", "", false},
    {KeyConfig::k_Down, "k_Down", 16, "Down", "", false},
    {KeyConfig::k_Left, "k_Left", 16, "Left", "", false},
    {KeyConfig::k_Right, "k_Right", 16, "Right", "", false},
    {KeyConfig::k_PgUp, "k_PgUp", 16, "Page Up", "", false},
    {KeyConfig::k_PgDn, "k_PgDn", 16, "Page Down", "", false},
    {KeyConfig::k_BackSpace, "k_BackSpace", 16, "BackSpace", "", false},
    {KeyConfig::k_Tab, "k_Tab", 16, "Tab", "", false},
    {KeyConfig::k_SpaceBar, "k_SpaceBar", 16, "Space", "", false},
    {KeyConfig::kMINUS, "kMINUS", 64, "_VV-", "", false},
    {KeyConfig::kEQUAL, "kEQUAL", 64, "+VV=", "", false},
    {KeyConfig::kLBRACE, "kLBRACE", 64, "{VV[", "", false},
    {KeyConfig::kRBRACE, "kRBRACE", 64, "}VV]", "", false},
    {KeyConfig::kBACKSLASH, "kBACKSLASH", 64, "|VV\\", "", false},
    {KeyConfig::kNUMBER, "kNUMBER", 2048, "", "", false},
    {KeyConfig::kSEMICOLON, "kSEMICOLON", 64, ":VV;", "", false},
    {KeyConfig::kQUOTE, "kQUOTE", 64, "\"VV'", "", false},
    {KeyConfig::kTILDE, "kTILDE", 64, "~VV`", "", false},
    {KeyConfig::kCOMMA, "kCOMMA", 64, "<VV,", "", false},
    {KeyConfig::kPERIOD, "kPERIOD", 64, ">VV.", "", false},
    {KeyConfig::kSLASH, "kSLASH", 64, "?VV/", "", false},
    {KeyConfig::k_Insert, "k_Insert", 16, "Insert", "", false},
    {KeyConfig::k_Home, "k_Home", 16, "Home", "", false},
    {KeyConfig::k_Delete, "k_Delete", 16, "Delete", "", false},
    {KeyConfig::k_End, "k_End", 16, "End", "", false},
    {KeyConfig::k_Prtsc, "k_Prtsc", 16, "Print Screen", "", false},
    {KeyConfig::k_Pause, "k_Pause", 16, "", "", false},
    {KeyConfig::k_scrollLock, "k_scrollLock", 32, "Scroll Lock", "", false},
    {KeyConfig::k_CapsLock, "k_CapsLock", 32, "Caps", "", false},
    {KeyConfig::k_UkSpecial, "k_UkSpecial", 2048, "", "", false},
    {KeyConfig::k_Ctrl, "k_Ctrl", 32, "Ctrl", "", false},
    {KeyConfig::k_rCtrl, "k_rCtrl", 32, "Right Ctrl", "", false},
    {KeyConfig::k_Shift, "k_Shift", 32, "Shift", "", false},
    {KeyConfig::k_rShift, "k_rShift", 32, "Right Shift", "", false},
    {KeyConfig::k_Alt, "k_Alt", 32, "Option", "", false},
    {KeyConfig::k_rAlt, "k_rAlt", 32, "Right Option", "", false},
    {KeyConfig::k_Option, "k_Option", 32, "Command", "", false},
    {KeyConfig::k_rOption, "k_rOption", 32, "Right Command", "", false},
    {KeyConfig::k_MOUSE_LEFT_KEY, "k_MOUSE_LEFT_KEY", 128, "左键单击", "", true},
    {KeyConfig::k_MOUSE_MID_KEY, "k_MOUSE_MID_KEY", 128, "中键单击", "", true},
    {KeyConfig::k_MOUSE_RIGHT_KEY, "k_MOUSE_RIGHT_KEY", 128, "右键单击", "", true},
    {KeyConfig::k_MOUSE_CLICK_4_KEYS, "k_MOUSE_CLICK_4_KEYS", 128, "前进", "", true},
    {KeyConfig::k_MOUSE_CLICK_5_KEYS, "k_MOUSE_CLICK_5_KEYS", 128, "后退", "", true},
    {KeyConfig::k_MOUSE_DOUBLE_CLICK_LEFT_KEYS, "k_MOUSE_DOUBLE_CLICK_LEFT_KEYS", 128, "左键双击", "", true},
    {KeyConfig::k_MOUSE_SCROLL_UP_KEYS, "k_MOUSE_SCROLL_UP_KEYS", 128, "向上滚动", "", true},
    {KeyConfig::k_MOUSE_SCROLL_DOWN_KEYS, "k_MOUSE_SCROLL_DOWN_KEYS", 128, "向下滚动", "", true},
    {KeyConfig::k_MOUSE_SCROLL_LEFT_KEYS, "k_MOUSE_SCROLL_LEFT_KEYS", 128, "向左滚动", "", true},
    {KeyConfig::k_MOUSE_SCROLL_RIGHT_KEYS, "k_MOUSE_SCROLL_RIGHT_KEYS", 128, "向右滚动", "", true},
    {KeyConfig::k_SuperB, "k_SuperB", 1024, "超级按键", "2", true},
    {KeyConfig::k_SuperA, "k_SuperA", 1024, "超级按键", "1", true},
    {KeyConfig::k_SuperA_P1, "k_SuperA_P1", 1024, "超级按键", "3", true},
    {KeyConfig::k_SuperA_P2, "k_SuperA_P2", 1024, "超级按键", "4", true},
    {KeyConfig::k_SuperB_P1, "k_SuperB_P1", 1024, "超级按键", "5", true},
    {KeyConfig::k_SuperB_P2, "k_SuperB_P2", 1024, "超级按键", "6", true},
    {KeyConfig::k_SuperX_P1, "k_SuperX_P1", 1024, "超级按键", "7", true},
    {KeyConfig::k_SuperX_P2, "k_SuperX_P2", 1024, "超级按键", "8", true},
    {KeyConfig::k_SuperY_P1, "k_SuperY_P1", 1024, "超级按键", "9", true},
    {KeyConfig::k_SuperY_P2, "k_SuperY_P2", 1024, "超级按键", "10", true},
    {KeyConfig::k_Menu, "k_Menu", 32, "Menu", "", true},
    {KeyConfig::k_Fn2, "k_Fn2", 2048, "", "", false},
    {KeyConfig::k_Fn, "k_Fn", 2048, "FN", "", true},
    {KeyConfig::k_None, "k_None", 2048, "", "", false},
    }};
    return table;
}

// Maps a row number to its key: 0 is k_F1, 23 is k_F24 and 24 is k_A. Inserting a row shifts the
// numbers of all rows after it.
std::optional<KeyConfig> keyConfigAt(int index)
{
    // Negative values are refused before the cast below, where -1 would become a huge std::size_t
    // and make at() throw.
    if (index < 0 || index >= keyConfigCount)
        return std::nullopt;
    return keyCatalogue().at(std::size_t(index)).key;
}

namespace {
// Reverse lookup from a raw key code to its catalogue row, with one slot for each value a byte can
// have, so that indexing with a quint8 stays in range.
struct CodeIndex {
    // A signed 16-bit slot holds row numbers above 127 as well as the -1 that marks a code without
    // a key.
    std::array<qint16, 256> index;
    CodeIndex()
    {
        // The fill has to come before the loop: a slot left at 0 would claim that an unknown code
        // is row 0, k_F1.
        index.fill(-1);
        // If two rows ever had the same code, the later one would win here, whereas searches
        // through the catalogue take the earlier one. Codes should therefore stay unique.
        for (int i = 0; i < keyConfigCount; ++i)
            index[quint8(keyCatalogue().at(std::size_t(i)).key)] = qint16(i);
    }
};
const CodeIndex &codeIndex()
{
    // Built on the first call, which in turn builds the catalogue, so neither depends on the order
    // in which static objects of different source files are set up.
    static const CodeIndex c;
    return c;
}
} // namespace

// Gives -1 for a key value that has no row, so callers must test the result before using it as an
// index.
int keyIndex(KeyConfig key) { return codeIndex().index[quint8(key)]; }

// Turns a byte from a device into a key only if the catalogue lists it. The decoder in
// KeyAssignmentNames relies on the empty result to leave unknown codes unnamed, where a plain cast
// would produce a KeyConfig value without a row.
std::optional<KeyConfig> keyConfigFromRaw(quint8 code)
{
    const int i = codeIndex().index[code];
    if (i < 0)
        return std::nullopt;
    return keyCatalogue().at(std::size_t(i)).key;
}

// Returns the identifier from the table's second column, such as "k_PgUp", not the label "Page Up"
// shown to users. It is not localised, and it is empty for a key without a row.
QString keyConfigName(KeyConfig key)
{
    const int i = keyIndex(key);
    return i < 0 ? QString() : QString::fromLatin1(keyCatalogue().at(std::size_t(i)).name);
}

// Derives an image name for each row, in catalogue order, so position i belongs to the key with
// index i. The identifier is lowered and given a suffix: "k_F1" becomes "k_f1_bg" and "kMINUS"
// becomes "kminus_bg".
QStringList keyBackgroundImageNames()
{
    QStringList out;
    // k_Fn is the exception: the rule would give "k_fn_bg", but its image is named "k_fn1_bg", in
    // line with "k_fn2_bg" for k_Fn2. A renamed identifier in the table changes the image name
    // too.
    for (const auto &e : keyCatalogue())
        out.append(e.key == KeyConfig::k_Fn ? QStringLiteral("k_fn1_bg")
                                            : QString::fromLatin1(e.name).toLower() + QStringLiteral("_bg"));
    return out;
}

namespace KeyType {

// Gives the untranslated title text, which title() passes to the Localizer as its lookup key.
// Changing a string here therefore also changes which translation is looked up.
std::optional<QString> titleKey(qint64 bit)
{
    // The whole value is compared, not tested bit by bit, so a mask of several categories does not
    // get the title of one of them.
    switch (bit) {
    case defaultKeys: return QStringLiteral("默认");
    case alphanumericKeys: return QStringLiteral("字母数字");
    case functionKeys: return QStringLiteral("功能");
    case numpadKeys: return QStringLiteral("数字键盘");
    case navigationKeys: return QStringLiteral("导览");
    case modifierKeys: return QStringLiteral("辅助按键");
    case symbolKeys: return QStringLiteral("符号");
    case mouseFunctions: return QStringLiteral("鼠标功能");
    case shortcuts: return QStringLiteral("快捷键");
    case lightShortcuts: return QStringLiteral("灯光快捷键");
    case disabledKeys: return QStringLiteral("禁用");
    default: return std::nullopt;
    }
}

// Looked up anew on each call instead of being cached, so it gives the Localizer's current text.
// categoryOf compares against this result, which means a title kept from another language may no
// longer be recognised.
std::optional<QString> title(qint64 bit)
{
    const auto key = titleKey(bit);
    // An unknown bit stays an empty optional, so callers can tell it from a category whose text
    // happens to be empty.
    if (!key)
        return std::nullopt;
    return Localizer::instance()->text(*key);
}

const QList<qint64> &categoryList()
{
    // The order is fixed by this list, not by the numeric value of the bits. lightShortcuts is not
    // in it, although it has a title and categoryOf accepts it, so code that walks this list does
    // not meet that category.
    static const QList<qint64> list = {defaultKeys,    alphanumericKeys, functionKeys, numpadKeys,   navigationKeys,
                                       modifierKeys,   symbolKeys,       mouseFunctions, shortcuts, disabledKeys};
    return list;
}

} // namespace KeyType

// One object for the whole program. build and assignedKeyCodeName both write its isSymbol flag and
// rebuildFromBlock replaces its name maps, so a value read from it reflects whichever of them ran
// last.
KeyClass &KeyClass::shared()
{
    static KeyClass instance;
    return instance;
}

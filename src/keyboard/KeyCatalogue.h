#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

// The keys and pseudo-keys a keyboard key can be or be assigned to. The
// value is the one-byte code that travels to and from the keyboards: the
// HID keyboard usage for real keys, private codes for the mouse functions
// (0xE8-0xF1), the super keys (0x80 B, 0x81 A), the accessory pad keys
// (0x82-0x89), Fn 0xF2, no key 0xF3 and Fn2 0xF5. The catalogue order
// (keyIndex) is not the order of the codes; it is the index the layout
// tables are looked up by.
enum class KeyConfig : quint8 {
    k_F1 = 0x3A,
    k_F2 = 0x3B,
    k_F3 = 0x3C,
    k_F4 = 0x3D,
    k_F5 = 0x3E,
    k_F6 = 0x3F,
    k_F7 = 0x40,
    k_F8 = 0x41,
    k_F9 = 0x42,
    k_F10 = 0x43,
    k_F11 = 0x44,
    k_F12 = 0x45,
    k_F13 = 0x68,
    k_F14 = 0x69,
    k_F15 = 0x6A,
    k_F16 = 0x6B,
    k_F17 = 0x6C,
    k_F18 = 0x6D,
    k_F19 = 0x6E,
    k_F20 = 0x6F,
    k_F21 = 0x70,
    k_F22 = 0x71,
    k_F23 = 0x72,
    k_F24 = 0x73,
    k_A = 0x04,
    k_B = 0x05,
    k_C = 0x06,
    k_D = 0x07,
    k_E = 0x08,
    k_F = 0x09,
    k_G = 0x0A,
    k_H = 0x0B,
    k_I = 0x0C,
    k_J = 0x0D,
    k_K = 0x0E,
    k_L = 0x0F,
    k_M = 0x10,
    k_N = 0x11,
    k_O = 0x12,
    k_P = 0x13,
    k_Q = 0x14,
    k_R = 0x15,
    k_S = 0x16,
    k_T = 0x17,
    k_U = 0x18,
    k_V = 0x19,
    k_W = 0x1A,
    k_X = 0x1B,
    k_Y = 0x1C,
    k_Z = 0x1D,
    k_1 = 0x1E,
    k_2 = 0x1F,
    k_3 = 0x20,
    k_4 = 0x21,
    k_5 = 0x22,
    k_6 = 0x23,
    k_7 = 0x24,
    k_8 = 0x25,
    k_9 = 0x26,
    k_0 = 0x27,
    k_NumLock = 0x53,
    k_Num0 = 0x62,
    k_Num1 = 0x59,
    k_Num2 = 0x5A,
    k_Num3 = 0x5B,
    k_Num4 = 0x5C,
    k_Num5 = 0x5D,
    k_Num6 = 0x5E,
    k_Num7 = 0x5F,
    k_Num8 = 0x60,
    k_Num9 = 0x61,
    k_NumReduce = 0x56,
    k_NumDivide = 0x54,
    k_NumMulti = 0x55,
    k_NumAdd = 0x57,
    k_NumDel = 0x63,
    k_NumEnter = 0x58,
    k_Enter = 0x28,
    k_Esc = 0x29,
    k_Up = 0x52,
    k_Down = 0x51,
    k_Left = 0x50,
    k_Right = 0x4F,
    k_PgUp = 0x4B,
    k_PgDn = 0x4E,
    k_BackSpace = 0x2A,
    k_Tab = 0x2B,
    k_SpaceBar = 0x2C,
    kMINUS = 0x2D,
    kEQUAL = 0x2E,
    kLBRACE = 0x2F,
    kRBRACE = 0x30,
    kBACKSLASH = 0x31,
    kNUMBER = 0x32,
    kSEMICOLON = 0x33,
    kQUOTE = 0x34,
    kTILDE = 0x35,
    kCOMMA = 0x36,
    kPERIOD = 0x37,
    kSLASH = 0x38,
    k_Insert = 0x49,
    k_Home = 0x4A,
    k_Delete = 0x4C,
    k_End = 0x4D,
    k_Prtsc = 0x46,
    k_Pause = 0x48,
    k_scrollLock = 0x47,
    k_CapsLock = 0x39,
    k_UkSpecial = 0x64,
    k_Ctrl = 0xE0,
    k_rCtrl = 0xE4,
    k_Shift = 0xE1,
    k_rShift = 0xE5,
    k_Alt = 0xE2,
    k_rAlt = 0xE6,
    k_Option = 0xE3,
    k_rOption = 0xE7,
    k_MOUSE_LEFT_KEY = 0xE8,
    k_MOUSE_MID_KEY = 0xE9,
    k_MOUSE_RIGHT_KEY = 0xEA,
    k_MOUSE_CLICK_4_KEYS = 0xEB,
    k_MOUSE_CLICK_5_KEYS = 0xEC,
    k_MOUSE_DOUBLE_CLICK_LEFT_KEYS = 0xED,
    k_MOUSE_SCROLL_UP_KEYS = 0xEE,
    k_MOUSE_SCROLL_DOWN_KEYS = 0xEF,
    k_MOUSE_SCROLL_LEFT_KEYS = 0xF0,
    k_MOUSE_SCROLL_RIGHT_KEYS = 0xF1,
    k_SuperB = 0x80,
    k_SuperA = 0x81,
    k_SuperA_P1 = 0x82,
    k_SuperA_P2 = 0x83,
    k_SuperB_P1 = 0x84,
    k_SuperB_P2 = 0x85,
    k_SuperX_P1 = 0x86,
    k_SuperX_P2 = 0x87,
    k_SuperY_P1 = 0x88,
    k_SuperY_P2 = 0x89,
    k_Menu = 0x65,
    k_Fn2 = 0xF5,
    k_Fn = 0xF2,
    k_None = 0xF3,
};

inline constexpr int keyConfigCount = 141;

// One key of the catalogue: its case name, category bits, legend in the
// standard layout and, for a localised legend, the suffix put after the
// localised text (the super and pad keys' numbers); for the digit keys the
// legend symbol mode gives.
struct KeyCatalogueEntry {
    KeyConfig key;
    const char *name;
    qint64 category;
    const char *label;
    const char *extra;
    bool localised;
};

// The 141 keys in catalogue order.
const std::array<KeyCatalogueEntry, keyConfigCount> &keyCatalogue();
// Key at catalogue index 0-140.
std::optional<KeyConfig> keyConfigAt(int index);
// Catalogue index of a key.
int keyIndex(KeyConfig key);
// The key with this code; nothing for a code no key has (0x00, 0xF4 ...).
std::optional<KeyConfig> keyConfigFromRaw(quint8 code);
QString keyConfigName(KeyConfig key);

// Image names of the keys' backgrounds, in catalogue order: the case name
// in lower case and "_bg" (k_Fn gives k_fn1_bg).
QStringList keyBackgroundImageNames();

// The key categories (bits) with their titles.
namespace KeyType {
enum : qint64 {
    defaultKeys = 1,
    alphanumericKeys = 2,
    functionKeys = 4,
    numpadKeys = 8,
    navigationKeys = 16,
    modifierKeys = 32,
    symbolKeys = 64,
    mouseFunctions = 128,
    shortcuts = 256,
    lightShortcuts = 512,
    disabledKeys = 1024,
    fnKeys = 2048,
};
// The localisation key of one titled bit; nothing for any other value.
std::optional<QString> titleKey(qint64 bit);
// Its localised title.
std::optional<QString> title(qint64 bit);
// The categories the key-assignment panels offer, in their order.
const QList<qint64> &categoryList();
} // namespace KeyType

// The super keys of a wireless accessory, and none.
enum class KeySuperConfig { k_SuperA, k_SuperB, k_SuperX, k_SuperY, k_None };
// The two pad keys of each accessory super key.
enum class KeyQuorlKeyConfig {
    k_SuperA_P1, k_SuperA_P2, k_SuperB_P1, k_SuperB_P2, k_SuperX_P1, k_SuperX_P2, k_SuperY_P1, k_SuperY_P2,
};

// Per-key display state shared by the keyboard pages. GUI thread only.
class KeyClass
{
public:
    static KeyClass &shared();

    // Text shown on a reassigned key (a new assignment's name, "disable").
    QHash<KeyConfig, QString> keyValue;
    // Keys that carry a macro ("macro").
    QHash<KeyConfig, QString> macroKeyValue;
    // Symbol mode, as the key-assignment panels last set it. The layout
    // tables take the mode as a parameter; this is the panels' own switch.
    bool isSymbol = false;
};

inline size_t qHash(KeyConfig key, size_t seed = 0) { return ::qHash(quint8(key), seed); }

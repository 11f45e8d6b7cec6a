#pragma once

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// The firmware's index of a physical key: entry i of a profile's key table
// belongs to the key with this value i. 0-7 are the modifiers in HID
// modifier-bit order; MAP_A (12) to MAPPAD_PERIOD (107) follow the HID
// keyboard usages 0x04-0x63 (value = usage + 8); 116 ends the list.
enum class MapKeyboardType : int {
    MAP_L_CTRL, MAP_L_SHIFT, MAP_L_ALT, MAP_L_WIN, MAP_R_CTRL, MAP_R_SHIFT, MAP_R_ALT, MAP_R_WIN,
    MAP_Empty1, MAP_SUPER_A, MAP_SUPER_B, MAP_Empty2,
    MAP_A, MAP_B, MAP_C, MAP_D, MAP_E, MAP_F, MAP_G, MAP_H, MAP_I, MAP_J, MAP_K, MAP_L, MAP_M,
    MAP_N, MAP_O, MAP_P, MAP_Q, MAP_R, MAP_S, MAP_T, MAP_U, MAP_V, MAP_W, MAP_X, MAP_Y, MAP_Z,
    MAP_1, MAP_2, MAP_3, MAP_4, MAP_5, MAP_6, MAP_7, MAP_8, MAP_9, MAP_0,
    MAP_ENTER, MAP_ESC, MAP_BACKSPACE, MAP_TAB, MAP_SPACE, MAP_MINUS, MAP_EQUAL, MAP_LBRACE,
    MAP_RBRACE, MAP_BACKSLASH, MAP_NUMBER, MAP_SEMICOLON, MAP_QUOTE, MAP_TILDE, MAP_COMMA,
    MAP_PERIOD, MAP_SLASH, MAP_CAPITAL,
    MAP_F1, MAP_F2, MAP_F3, MAP_F4, MAP_F5, MAP_F6, MAP_F7, MAP_F8, MAP_F9, MAP_F10, MAP_F11, MAP_F12,
    MAP_PRINTSCREEN, MAP_SCR_LOCK, MAP_PAUSE, MAP_INSERT, MAP_HOME, MAP_PAGE_UP, MAP_DELETE, MAP_END,
    MAP_PAGE_DOWN, MAP_RIGHT, MAP_LEFT, MAP_DOWN, MAP_UP, MAP_NUM_LOCK,
    MAPPAD_SLASH, MAPPAD_ASTERIX, MAPPAD_MINUS, MAPPAD_PLUS, MAPPAD_ENTER,
    MAPPAD_1, MAPPAD_2, MAPPAD_3, MAPPAD_4, MAPPAD_5, MAPPAD_6, MAPPAD_7, MAPPAD_8, MAPPAD_9, MAPPAD_0,
    MAPPAD_PERIOD,
    MAPPAD_A_P1, MAPPAD_A_P2, MAPPAD_B_P1, MAPPAD_B_P2, MAPPAD_X_P1, MAPPAD_X_P2, MAPPAD_Y_P1, MAPPAD_Y_P2,
    MAP_MAX,
};
static_assert(int(MapKeyboardType::MAP_A) == 12 && int(MapKeyboardType::MAPPAD_PERIOD) == 107
              && int(MapKeyboardType::MAP_DELETE) == 84 && int(MapKeyboardType::MAP_MAX) == 116);

inline constexpr int mapKeyboardTypeCount = 117;
// The matrix index of a value, nothing outside 0-116.
std::optional<MapKeyboardType> mapKeyboardTypeFromRaw(int raw);

// The bits of the 16-bit super-key field of a key report. The B and Y
// slots are swapped pairs (bSlot1 0x20, bSlot2 0x10; ySlot1 0x200, ySlot2
// 0x100); bit 0x8000 has no key.
enum class SuperFunctionKey : quint16 {
    superA = 0x0001,
    superB = 0x0002,
    aSlot1 = 0x0004,
    aSlot2 = 0x0008,
    bSlot1 = 0x0020,
    bSlot2 = 0x0010,
    xSlot1 = 0x0040,
    xSlot2 = 0x0080,
    ySlot1 = 0x0200,
    ySlot2 = 0x0100,
    pair = 0x0400,
    star = 0x0800,
    home = 0x1000,
    Fn2 = 0x2000,
    Fn = 0x4000,
};

// In declaration order.
inline constexpr std::array<SuperFunctionKey, 15> allSuperFunctionKeys = {
    SuperFunctionKey::superA, SuperFunctionKey::superB, SuperFunctionKey::aSlot1, SuperFunctionKey::aSlot2,
    SuperFunctionKey::bSlot1, SuperFunctionKey::bSlot2, SuperFunctionKey::xSlot1, SuperFunctionKey::xSlot2,
    SuperFunctionKey::ySlot1, SuperFunctionKey::ySlot2, SuperFunctionKey::pair,   SuperFunctionKey::star,
    SuperFunctionKey::home,   SuperFunctionKey::Fn2,    SuperFunctionKey::Fn,
};
// Exactly one of the fifteen bits gives its key.
std::optional<SuperFunctionKey> superFunctionKeyFromRaw(quint16 raw);

// The kinds of wireless accessory a super key can be bound to.
enum class SuperKeyType { singleKey, doubleKey, steeringWheel, pedal, knob, joystick, none, hasBond };

// Mouse functions a key can perform; code 0xE8 + position.
enum class MouseShortKey {
    k_MOUSE_LEFT_KEY,
    k_MOUSE_MID_KEY,
    k_MOUSE_RIGHT_KEY,
    k_MOUSE_CLICK_4_KEYS,
    k_MOUSE_CLICK_5_KEYS,
    k_MOUSE_DOUBLE_CLICK_LEFT_KEYS,
    k_MOUSE_SCROLL_UP_KEYS,
    k_MOUSE_SCROLL_DOWN_KEYS,
    k_MOUSE_SCROLL_LEFT_KEYS,
    k_MOUSE_SCROLL_RIGHT_KEYS,
};
inline constexpr int mouseShortKeyCount = 10;
inline quint8 mouseShortKeyCode(MouseShortKey k) { return quint8(0xE8 + int(k)); }
QString mouseShortKeyTitleKey(MouseShortKey k);
QString mouseShortKeyTitle(MouseShortKey k); // localised
// The mouse function whose code is the low byte of a mapping value.
std::optional<MouseShortKey> mouseShortKeyForMapping(quint32 mapping);

// Media keys and system shortcuts a key can send.
enum class CombineKey {
    k_Media_PLAY_PAUSE, k_Media_mute, k_Media_nextTrack, k_Media_prevTrack, k_Media_VOL_UP, k_Media_VOL_DN,
    CommandC, CommandV, CommandX, CommandZ, CommandShiftZ, CommandA, CommandF, CommandW, CommandTAB,
    CommandM, CommandControlF, CommandQ, CommandSpace, CommandShift5, CommandControlQ, CommandOptionF5,
    CommandOptionD, ControlSpace, CommandControlSpace, ControlUp, ControlDown,
};
inline constexpr int combineKeyCount = 27;
QByteArray combineKeyCodes(CombineKey k);
QString combineKeyName(CombineKey k); // the case name
QString combineKeyTitleKey(CombineKey k);
QString combineKeyTitle(CombineKey k); // localised
// Whether the combination is one of the six media keys.
bool combineKeyIsMedia(CombineKey k);
// The combination packed into a mapping value (first code byte lowest);
// bytes after the first zero byte are ignored.
std::optional<CombineKey> combineKeyFromMapping(quint32 mapping);
// The title of the combination with exactly these codes.
std::optional<QString> combineKeyTitle(QByteArrayView codes);

// Lighting commands a key can perform.
enum class LightShortKey {
    k_OTHER_KEYS_FN_F5,
    k_OTHER_KEYS_FN_F6,
    k_OTHER_KEYS_FN_F7,
    k_OTHER_KEYS_FN_F8,
    k_OTHER_KEYS_LEDS_OPEN_CLOSE,
};
inline constexpr int lightShortKeyCount = 5;
quint8 lightShortKeyCode(LightShortKey k);
QString lightShortKeyTitleKey(LightShortKey k);
QString lightShortKeyTitle(LightShortKey k); // localised
// The lighting command of a mapping value (its non-zero bytes).
std::optional<LightShortKey> lightShortKeyForMapping(quint32 mapping);

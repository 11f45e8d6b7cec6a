#pragma once

#include "device/GamepadHeader.h"
#include "device/JsonReader.h"
#include "keyboard/KeyboardEdition.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

// The light effects of the Pavlin and SNorrow keyboards (a profile's
// currentColorTheme).
enum class LED_THEME_TYPE : int { NONE, KEY_RESONANCE, STARLIGHT, SINGLE, LOOP, COLOR_RIPPLE, BREATHING, RIPPLE };
std::optional<LED_THEME_TYPE> ledThemeTypeFromRaw(int raw);

// The light effects of the Tamsk keyboard: the same names, other values.
enum class Tamsk_LED_THEME_TYPE : int { NONE, KEY_RESONANCE, STARLIGHT, SINGLE, BREATHING, RIPPLE };
std::optional<Tamsk_LED_THEME_TYPE> tamskLedThemeTypeFromRaw(int raw);

// A custom per-key light theme, the keyboard's custom-colour block: nine
// setting bytes, 3 colour bytes per key, then isDone. The number of keys
// depends on the edition (colourKeyCount()).
struct LEDCustomTheme {
    quint8 brightness = 0;
    quint8 colorFlag = 0;
    quint8 type = 0;
    quint8 speed = 0;
    quint8 number = 0;
    quint8 reserve1 = 0;
    quint8 reserve2 = 0;
    quint8 reserve3 = 0;
    quint8 reserve4 = 0;
    QByteArray color; // r, g, b per key
    quint8 isDone = 0;

    static constexpr qsizetype settingsSize = 9;
    // Keys with a colour: 91 on the standard keyboard, 72 on the 68-key
    // keyboard, 92 on the others.
    static int colourKeyCount(PavlinType edition);
    // The block's size for an edition: 283, 226 or 286 bytes.
    static qsizetype blockSize(PavlinType edition) { return settingsSize + 3 * colourKeyCount(edition) + 1; }

    // The whole block for the edition: colours cut or zero-filled to its
    // key count.
    QByteArray toBytes(PavlinType edition) const;
    // The theme as it stands: the settings, the colour bytes it holds and
    // isDone (for keyboards whose light area is not an edition's block).
    QByteArray toBytes() const;
    // The theme of a block read from a keyboard of the edition; an error
    // when it is shorter than the edition's block (later bytes are ignored).
    static Decoded<LEDCustomTheme> fromBytes(QByteArrayView block, PavlinType edition);

    QJsonObject toJson() const;
    static Decoded<LEDCustomTheme> fromJson(const QJsonObject &object, const QString &path = {});

    friend bool operator==(const LEDCustomTheme &, const LEDCustomTheme &) = default;
};

// The custom-colour block of the edition given.
inline std::optional<LEDCustomTheme> parseCustomColorBlock(QByteArrayView block, PavlinType edition)
{
    auto theme = LEDCustomTheme::fromBytes(block, edition);
    return theme ? std::optional<LEDCustomTheme>(*theme) : std::nullopt;
}

// The header of one keyboard macro; its block layout belongs to the macro
// readers and writers of the keyboard families.
struct KeyboardMacrosInfo {
    quint32 flag = 0; // 0x20200902 on a valid macro
    quint8 macroKeyCode = 0; // up to eight key bits
    QByteArray macroName;
    quint8 placeHold = 0;
    quint16 macroMaxStep = 0;
    quint16 interval = 0;
    quint8 repeatCount = 0;
    quint8 macroRepeatType = 0;
    quint16 unifyTime = 0;
    quint16 reserve = 0;
    QByteArray reallykeyCode;

    // The positions 0-7 of the bits set in macroKeyCode, ascending.
    QList<int> macroKeyBits() const;
};

// The 16-byte header of firmware-update replies and of the receiver
// protocol is the controllers' command header.
using CustomHeader_Marrin = GamepadHeader;


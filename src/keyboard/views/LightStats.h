#pragma once

#include "device/KeyboardLightRecords.h"
#include "device/KeyboardMapping.h"
#include "keyboard/KeyboardRecords.h"

#include <QByteArray>

#include <optional>

// The working values of a whole-keyboard light effect, as the light panels
// edit them.
struct LightStats {
    LED_THEME_TYPE lightType = LED_THEME_TYPE::SINGLE;
    quint8 brightness = 100; // 0-255
    quint8 speed = 5; // 1-10 from the speed slider; 1 shows as level 10
    quint8 colorFlag = 1;
    std::optional<SHColorStruct> color; // SINGLE and BREATHING
    quint8 themeType = 1; // ripple direction of COLOR_RIPPLE, 0-5
    quint8 number = 50; // star count of STARLIGHT, 5-100
    std::optional<SHColorStruct> bgColor;
    std::optional<SHColorStruct> echoColor; // KEY_RESONANCE and STARLIGHT

    // What a new panel starts with.
    static LightStats initial() { return {}; }
    // What a panel takes when a profile yields none.
    static LightStats fallback()
    {
        LightStats s;
        s.lightType = LED_THEME_TYPE::NONE;
        return s;
    }

    friend bool operator==(const LightStats &, const LightStats &) = default;
};

// The working values of effect `code` (0-7) from the profile's theme
// record; nothing for any other code.
std::optional<LightStats> lightStatsForTheme(int code, const KeyboardMappingInfo &profile);

// Where the theme record of an effect starts in the 1532-byte profile block
// (nothing for NONE), and the record bytes a panel sends for the values:
// nothing for NONE, and for KEY_RESONANCE and STARLIGHT without an echo
// colour. The starlight record always carries brightness 255; an absent
// effect colour goes out as white.
std::optional<quint32> lightThemeOffset(LED_THEME_TYPE type);
std::optional<QByteArray> lightThemePayload(const LightStats &stats);
// Sets the effect's theme record of `profile` to the payload's values.
void applyLightThemePayload(LED_THEME_TYPE type, const QByteArray &payload, KeyboardMappingInfo &profile);
// Keeps the values in the effect's theme record of `profile` (the starlight
// brightness as the slider has it); an absent colour leaves the stored one.
void saveLightStats(const LightStats &stats, KeyboardMappingInfo &profile);

// The value mappings of the light panels' sliders (fraction 0-1).
namespace LightValues {
// Brightness 0-255 and its label ("100%").
quint8 brightnessFromSlider(double v);
QString brightnessLabel(double v);
// Speed 10 (slow) to 1 (fast) and the level 1-10 shown.
quint8 speedFromSlider(double v);
int speedLevel(double v);
// Star count 5-100, halves away from zero.
quint8 starsFromSlider(double v);
} // namespace LightValues

/*
 * Moves light effect settings between three forms: the panels' LightStats, the theme records
 * inside a keyboard profile, and the bytes sent for one record. lightStatsForTheme() reads a
 * record and saveLightStats() writes it back; lightThemePayload() encodes the values and
 * applyLightThemePayload() decodes such bytes into the profile. Each of them switches on the
 * effect type and touches that effect's record alone, so the settings of the other effects survive
 * a change. The LightValues functions turn slider fractions into the stored ranges and the shown
 * labels.
 */
#include "keyboard/views/LightStats.h"

#include "device/ByteReader.h"

#include <cmath>

std::optional<LightStats> lightStatsForTheme(int code, const KeyboardMappingInfo &p)
{
    const auto type = ledThemeTypeFromRaw(code);
    // The limit on the code applies on top of the enum conversion, so a code above 7 is refused
    // even if the conversion knows it.
    if (!type || code > 7)
        return std::nullopt;
    LightStats s;
    s.lightType = *type;
    // Clears the struct's own defaults, so a number the effect does not have reads as 0 rather
    // than as a plausible setting. LOOP, for example, ends with number 0 and themeType 0. The
    // colours stay empty unless a case fills them.
    s.brightness = 0;
    s.speed = 0;
    s.colorFlag = 0;
    s.themeType = 0;
    s.number = 0;
    switch (*type) {
    // There is no record to read for NONE, so it gets fixed values.
    case LED_THEME_TYPE::NONE:
        s.brightness = 9;
        s.speed = 5;
        s.colorFlag = 1;
        s.themeType = 1;
        s.number = 50;
        break;
    case LED_THEME_TYPE::KEY_RESONANCE: {
        const auto &t = p.keyResonanceTheme;
        s.brightness = t.brightness;
        s.speed = t.speed;
        s.colorFlag = t.colorFlag;
        s.bgColor = t.bgColor;
        s.echoColor = t.echoColor;
        break;
    }
    case LED_THEME_TYPE::STARLIGHT: {
        const auto &t = p.starlightTheme;
        s.brightness = t.brightness;
        s.speed = t.speed;
        s.colorFlag = t.colorFlag;
        s.bgColor = t.bgColor;
        s.echoColor = t.echoColor;
        // Only the upper end is limited: a stored 180 reads as 100, while a stored 0 stays 0.
        s.number = std::min<quint8>(t.number, 100);
        break;
    }
    case LED_THEME_TYPE::SINGLE:
        s.brightness = p.singleTheme.brightness;
        s.color = p.singleTheme.color;
        // SINGLE, LOOP and COLOR_RIPPLE get a fixed flag of 1 here, and saveLightStats() writes no
        // flag for them.
        s.colorFlag = 1;
        break;
    case LED_THEME_TYPE::LOOP:
        s.brightness = p.loopTheme.brightness;
        s.speed = p.loopTheme.speed;
        s.colorFlag = 1;
        break;
    case LED_THEME_TYPE::COLOR_RIPPLE:
        s.brightness = p.colorRippleTheme.brightness;
        s.speed = p.colorRippleTheme.speed;
        s.themeType = p.colorRippleTheme.themeType;
        s.colorFlag = 1;
        break;
    case LED_THEME_TYPE::BREATHING:
        s.brightness = p.breathingTheme.brightness;
        s.speed = p.breathingTheme.speed;
        s.colorFlag = p.breathingTheme.colorFlag;
        s.color = p.breathingTheme.color;
        break;
    case LED_THEME_TYPE::RIPPLE:
        s.brightness = p.rippleTheme.brightness;
        s.speed = p.rippleTheme.speed;
        s.colorFlag = p.rippleTheme.colorFlag;
        s.bgColor = p.rippleTheme.bgColor;
        break;
    }
    return s;
}

// The records lie back to back, so these offsets and the lengths built in lightThemePayload() must
// agree. SINGLE has 5 bytes (1488 + 5 = 1493, where LOOP starts), LOOP 2, COLOR_RIPPLE 3,
// BREATHING 6, RIPPLE 6 and KEY_RESONANCE 9. STARLIGHT's 10 bytes end at 1529, inside the
// 1532-byte block.
std::optional<quint32> lightThemeOffset(LED_THEME_TYPE type)
{
    switch (type) {
    case LED_THEME_TYPE::KEY_RESONANCE: return 1510;
    case LED_THEME_TYPE::STARLIGHT: return 1519;
    case LED_THEME_TYPE::SINGLE: return 1488;
    case LED_THEME_TYPE::LOOP: return 1493;
    case LED_THEME_TYPE::COLOR_RIPPLE: return 1495;
    case LED_THEME_TYPE::BREATHING: return 1498;
    case LED_THEME_TYPE::RIPPLE: return 1504;
    case LED_THEME_TYPE::NONE: break;
    }
    return std::nullopt;
}

namespace {
QByteArray rgb(const SHColorStruct &c)
{
    QByteArray out;
    out.append(char(c.r)).append(char(c.g)).append(char(c.b));
    return out;
}
const SHColorStruct white{255, 255, 255};
// Three zero bytes that fill the background colour's place. Leaving them out would shift the echo
// colour forward and shorten the record.
const QByteArray noBackground(3, '\0');
} // namespace

std::optional<QByteArray> lightThemePayload(const LightStats &s)
{
    const auto bytes = [](std::initializer_list<quint8> b) {
        QByteArray out;
        for (quint8 v : b)
            out.append(char(v));
        return out;
    };
    switch (s.lightType) {
    case LED_THEME_TYPE::NONE: return std::nullopt;
    case LED_THEME_TYPE::KEY_RESONANCE:
        if (!s.echoColor)
            return std::nullopt;
        // Brightness, speed, flag, background, echo colour: 3 + 3 + 3 = 9 bytes. The flag goes out
        // as 1 and the background as zeros whatever colorFlag and bgColor hold, as in the other
        // records that have a background.
        return bytes({s.brightness, s.speed, 1}) + noBackground + rgb(*s.echoColor);
    case LED_THEME_TYPE::STARLIGHT:
        if (!s.echoColor)
            return std::nullopt;
        return bytes({255, s.speed, s.number, 1}) + noBackground + rgb(*s.echoColor);
    case LED_THEME_TYPE::SINGLE: return bytes({s.brightness, 1}) + rgb(s.color.value_or(white));
    case LED_THEME_TYPE::LOOP: return bytes({s.brightness, s.speed});
    case LED_THEME_TYPE::COLOR_RIPPLE: return bytes({s.brightness, s.speed, s.themeType});
    case LED_THEME_TYPE::BREATHING: return bytes({s.brightness, s.speed, 1}) + rgb(s.color.value_or(white));
    case LED_THEME_TYPE::RIPPLE: return bytes({s.brightness, s.speed, 1}) + noBackground;
    }
    return std::nullopt;
}

// Each record is read into a temporary and stored only if the reader is still ok, so a payload
// that fails to read leaves the previous record whole.
void applyLightThemePayload(LED_THEME_TYPE type, const QByteArray &payload, KeyboardMappingInfo &p)
{
    ByteReader r(payload);
    switch (type) {
    case LED_THEME_TYPE::KEY_RESONANCE:
        if (auto t = LedKeyResonanceTheme::read(r); r.ok())
            p.keyResonanceTheme = t;
        break;
    case LED_THEME_TYPE::STARLIGHT:
        if (auto t = LedStarlightTheme::read(r); r.ok())
            p.starlightTheme = t;
        break;
    case LED_THEME_TYPE::SINGLE:
        if (auto t = LedSingleTheme::read(r); r.ok())
            p.singleTheme = t;
        break;
    case LED_THEME_TYPE::LOOP:
        if (auto t = LedLoopTheme::read(r); r.ok())
            p.loopTheme = t;
        break;
    case LED_THEME_TYPE::COLOR_RIPPLE:
        if (auto t = LedColorRippleTheme::read(r); r.ok())
            p.colorRippleTheme = t;
        break;
    case LED_THEME_TYPE::BREATHING:
        if (auto t = LedBreathingTheme::read(r); r.ok())
            p.breathingTheme = t;
        break;
    case LED_THEME_TYPE::RIPPLE:
        if (auto t = LedRippleTheme::read(r); r.ok())
            p.rippleTheme = t;
        break;
    case LED_THEME_TYPE::NONE: break;
    }
}

void saveLightStats(const LightStats &s, KeyboardMappingInfo &p)
{
    // An empty colour means "not set" rather than black, so the stored colour must not be
    // overwritten.
    const auto keep = [](const std::optional<SHColorStruct> &from, SHColorStruct &to) {
        if (from)
            to = *from;
    };
    switch (s.lightType) {
    case LED_THEME_TYPE::KEY_RESONANCE: {
        auto &t = p.keyResonanceTheme;
        t.brightness = s.brightness;
        t.speed = s.speed;
        t.colorFlag = s.colorFlag;
        keep(s.bgColor, t.bgColor);
        keep(s.echoColor, t.echoColor);
        break;
    }
    case LED_THEME_TYPE::STARLIGHT: {
        auto &t = p.starlightTheme;
        t.brightness = s.brightness;
        t.speed = s.speed;
        // The count is stored as given; the limit of 100 is applied when the record is read back.
        t.number = s.number;
        t.colorFlag = s.colorFlag;
        keep(s.bgColor, t.bgColor);
        keep(s.echoColor, t.echoColor);
        break;
    }
    case LED_THEME_TYPE::SINGLE:
        p.singleTheme.brightness = s.brightness;
        keep(s.color, p.singleTheme.color);
        break;
    case LED_THEME_TYPE::LOOP:
        p.loopTheme.brightness = s.brightness;
        p.loopTheme.speed = s.speed;
        break;
    case LED_THEME_TYPE::COLOR_RIPPLE:
        p.colorRippleTheme.brightness = s.brightness;
        p.colorRippleTheme.speed = s.speed;
        p.colorRippleTheme.themeType = s.themeType;
        break;
    case LED_THEME_TYPE::BREATHING:
        p.breathingTheme.brightness = s.brightness;
        p.breathingTheme.speed = s.speed;
        p.breathingTheme.colorFlag = s.colorFlag;
        keep(s.color, p.breathingTheme.color);
        break;
    case LED_THEME_TYPE::RIPPLE:
        p.rippleTheme.brightness = s.brightness;
        p.rippleTheme.speed = s.speed;
        p.rippleTheme.colorFlag = s.colorFlag;
        keep(s.bgColor, p.rippleTheme.bgColor);
        break;
    case LED_THEME_TYPE::NONE: break;
    }
}

namespace LightValues {

// Truncates, so 0.5 gives 127 (from 127.5) and 255 needs the slider at its very end.
quint8 brightnessFromSlider(double v) { return quint8(std::trunc(std::clamp(v * 255.0, 0.0, 255.0))); }
// Truncation means that 0.999 still shows "99%".
QString brightnessLabel(double v) { return QString::number(int(std::trunc(std::clamp(v, 0.0, 1.0) * 100.0))) + u'%'; }
// The scale runs backwards: 0 gives 10, 1 gives 1, and 0.5 gives 5 (from 5.5).
quint8 speedFromSlider(double v) { return quint8(std::trunc(10.0 - std::clamp(v, 0.0, 1.0) * 9.0)); }
// Computed from the slider, not from the speed byte, and truncated separately. At 0.5 both the
// level and the speed are 5, while at the ends they are 1 with 10 and 10 with 1.
int speedLevel(double v) { return int(std::trunc(std::clamp(v, 0.0, 1.0) * 9.0 + 1.0)); }
// Rounds instead of truncating: 0 gives 5, 0.5 gives 53 (from 52.5) and 1 gives 100.
quint8 starsFromSlider(double v) { return quint8(std::round(std::clamp(v, 0.0, 1.0) * 95.0 + 5.0)); }

} // namespace LightValues

#pragma once

#include "device/WireRecord.h"

// An RGB colour: 3 bytes r, g, b.
struct SHColorStruct {
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;

    static constexpr auto fields = std::tuple{Wire::field("r", &SHColorStruct::r), Wire::field("g", &SHColorStruct::g),
                                              Wire::field("b", &SHColorStruct::b)};
    static constexpr qsizetype size = 3;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(SHColorStruct)
    TALLOWIN_WIRE_JSON(SHColorStruct)
};

// The seven light-effect records of a keyboard profile, each its fields in
// order (a colour as its 3 bytes).
struct LedSingleTheme {
    quint8 brightness = 255;
    quint8 colorFlag = 1;
    SHColorStruct color{255, 165, 0};

    static constexpr auto fields = std::tuple{Wire::field("brightness", &LedSingleTheme::brightness),
                                              Wire::field("colorFlag", &LedSingleTheme::colorFlag),
                                              Wire::field("color", &LedSingleTheme::color)};
    static constexpr qsizetype size = 5;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(LedSingleTheme)
    TALLOWIN_WIRE_JSON(LedSingleTheme)
};

struct LedLoopTheme {
    quint8 brightness = 255;
    quint8 speed = 3;

    static constexpr auto fields = std::tuple{Wire::field("brightness", &LedLoopTheme::brightness),
                                              Wire::field("speed", &LedLoopTheme::speed)};
    static constexpr qsizetype size = 2;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(LedLoopTheme)
    TALLOWIN_WIRE_JSON(LedLoopTheme)
};

struct LedColorRippleTheme {
    quint8 brightness = 255;
    quint8 speed = 3;
    quint8 themeType = 0;

    static constexpr auto fields = std::tuple{Wire::field("brightness", &LedColorRippleTheme::brightness),
                                              Wire::field("speed", &LedColorRippleTheme::speed),
                                              Wire::field("themeType", &LedColorRippleTheme::themeType)};
    static constexpr qsizetype size = 3;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(LedColorRippleTheme)
    TALLOWIN_WIRE_JSON(LedColorRippleTheme)
};

struct LedBreathingTheme {
    quint8 brightness = 255;
    quint8 speed = 3;
    quint8 colorFlag = 1;
    SHColorStruct color{255, 165, 0};

    static constexpr auto fields = std::tuple{Wire::field("brightness", &LedBreathingTheme::brightness),
                                              Wire::field("speed", &LedBreathingTheme::speed),
                                              Wire::field("colorFlag", &LedBreathingTheme::colorFlag),
                                              Wire::field("color", &LedBreathingTheme::color)};
    static constexpr qsizetype size = 6;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(LedBreathingTheme)
    TALLOWIN_WIRE_JSON(LedBreathingTheme)
};

struct LedRippleTheme {
    quint8 brightness = 255;
    quint8 speed = 3;
    quint8 colorFlag = 1;
    SHColorStruct bgColor{255, 165, 0};

    static constexpr auto fields = std::tuple{Wire::field("brightness", &LedRippleTheme::brightness),
                                              Wire::field("speed", &LedRippleTheme::speed),
                                              Wire::field("colorFlag", &LedRippleTheme::colorFlag),
                                              Wire::field("bgColor", &LedRippleTheme::bgColor)};
    static constexpr qsizetype size = 6;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(LedRippleTheme)
    TALLOWIN_WIRE_JSON(LedRippleTheme)
};

struct LedKeyResonanceTheme {
    quint8 brightness = 255;
    quint8 speed = 3;
    quint8 colorFlag = 1;
    SHColorStruct bgColor{0, 0, 0};
    SHColorStruct echoColor{255, 165, 0};

    static constexpr auto fields = std::tuple{Wire::field("brightness", &LedKeyResonanceTheme::brightness),
                                              Wire::field("speed", &LedKeyResonanceTheme::speed),
                                              Wire::field("colorFlag", &LedKeyResonanceTheme::colorFlag),
                                              Wire::field("bgColor", &LedKeyResonanceTheme::bgColor),
                                              Wire::field("echoColor", &LedKeyResonanceTheme::echoColor)};
    static constexpr qsizetype size = 9;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(LedKeyResonanceTheme)
    TALLOWIN_WIRE_JSON(LedKeyResonanceTheme)
};

struct LedStarlightTheme {
    quint8 brightness = 255;
    quint8 speed = 3;
    quint8 number = 100;
    quint8 colorFlag = 1;
    SHColorStruct bgColor{0, 0, 0};
    SHColorStruct echoColor{255, 165, 0};

    static constexpr auto fields = std::tuple{Wire::field("brightness", &LedStarlightTheme::brightness),
                                              Wire::field("speed", &LedStarlightTheme::speed),
                                              Wire::field("number", &LedStarlightTheme::number),
                                              Wire::field("colorFlag", &LedStarlightTheme::colorFlag),
                                              Wire::field("bgColor", &LedStarlightTheme::bgColor),
                                              Wire::field("echoColor", &LedStarlightTheme::echoColor)};
    static constexpr qsizetype size = 10;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(LedStarlightTheme)
    TALLOWIN_WIRE_JSON(LedStarlightTheme)
};

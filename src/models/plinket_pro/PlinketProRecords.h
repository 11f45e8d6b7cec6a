#pragma once

#include "device/ByteReader.h"
#include "device/WireRecord.h"

#include <QList>

#include <array>
#include <optional>

// Light modes of the PlinketPro's per-key lighting (the lightmode byte).
enum class RGBMode : quint8 { colorcycle = 0, trigger, breath, on, waterfall, ripple, off, none };
// Index into lightfrequency; max is the count.
enum class RGBModeFrequencyIdx : quint8 { colorcycle = 0, breath, waterfall, ripple, max };
// Index into modelightbrightness; max is the count.
enum class RGBModeBrightnessMaximum : quint8 { breath = 0, colorcycle, max };
// The lit keys: index into a row of lightbrightness and lightcolor; max is
// the count, none marks no key.
enum class RGBKeyIdx : quint8 { p5 = 0, y, b, up, left, x, a, down, r1, r2, right, l1, l2, max, none = 255 };

// A byte outside the cases gives no value.
std::optional<RGBMode> rgbModeFromRaw(int raw);
std::optional<RGBModeFrequencyIdx> rgbModeFrequencyIdxFromRaw(int raw);
std::optional<RGBModeBrightnessMaximum> rgbModeBrightnessMaximumFromRaw(int raw);
std::optional<RGBKeyIdx> rgbKeyIdxFromRaw(int raw);

struct KRGBColor {
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;

    static constexpr auto fields = std::tuple{Wire::field("r", &KRGBColor::r), Wire::field("g", &KRGBColor::g),
                                              Wire::field("b", &KRGBColor::b)};
    static constexpr qsizetype size = 3;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(KRGBColor)
};

// Per-key lighting of one PlinketPro slot: 376 bytes. Rows are in RGBMode
// order (colorcycle .. off), columns in RGBKeyIdx order.
struct AW20144S_RGB_Config {
    static constexpr int rows = 7;
    static constexpr int keys = int(RGBKeyIdx::max);

    quint32 flag = 0;
    quint8 lightmode = 0;
    std::array<std::array<quint8, keys>, rows> lightbrightness{};
    std::array<std::array<KRGBColor, keys>, rows> lightcolor{};
    std::array<quint8, int(RGBModeFrequencyIdx::max)> lightfrequency{};
    std::array<quint8, int(RGBModeBrightnessMaximum::max)> modelightbrightness{};
    quint8 reserve = 0;

    using R = AW20144S_RGB_Config;
    static constexpr auto fields = std::tuple{Wire::field("flag", &R::flag),
                                              Wire::field("lightmode", &R::lightmode).at(4),
                                              Wire::field("lightbrightness", &R::lightbrightness).at(5),
                                              Wire::field("lightcolor", &R::lightcolor).at(96),
                                              Wire::field("lightfrequency", &R::lightfrequency).at(369),
                                              Wire::field("modelightbrightness", &R::modelightbrightness).at(373),
                                              Wire::field("reserve", &R::reserve).at(375)};
    static constexpr qsizetype size = 376;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(AW20144S_RGB_Config)
    TALLOWIN_WIRE_DECODE(AW20144S_RGB_Config)

    // Appends the 376 record bytes.
    void append(QByteArray &out) const { out.append(toBytes()); }
};

// One combo key: 32 bytes.
struct ComboContent {
    static constexpr qsizetype maskCount = 6;
    quint32 flag = 0;
    quint32 triggerPhysicalkey = 0;
    std::array<quint32, maskCount> comboKeymask{};

    static constexpr auto fields = std::tuple{Wire::field("flag", &ComboContent::flag),
                                              Wire::field("triggerPhysicalkey", &ComboContent::triggerPhysicalkey).at(4),
                                              Wire::field("comboKeymask", &ComboContent::comboKeymask).at(8)};
    static constexpr qsizetype size = 32;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(ComboContent)
};

// The combo keys of one slot: 164 bytes.
struct ComboConfig {
    static constexpr qsizetype comboCount = 5;
    quint32 flag = 0;
    std::array<ComboContent, comboCount> comboInfo{};

    static constexpr auto fields = std::tuple{Wire::field("flag", &ComboConfig::flag),
                                              Wire::field("comboInfo", &ComboConfig::comboInfo).at(4)};
    static constexpr qsizetype size = 164;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(ComboConfig)

    // Appends the 164 record bytes.
    void append(QByteArray &out) const { out.append(toBytes()); }
};

#pragma once

#include "device/ByteReader.h"

#include <QList>

#include <array>
#include <optional>

class ByteWriter;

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
    friend bool operator==(const KRGBColor &, const KRGBColor &) = default;
};

// Per-key lighting of one PlinketPro slot: 376 bytes.
//   0 flag u32 | 4 lightmode u8 | 5 lightbrightness 7 x 13 u8 |
//   96 lightcolor 7 x 13 x (r, g, b) | 369 lightfrequency 4 u8 |
//   373 modelightbrightness 2 u8 | 375 reserve u8
// Rows are in RGBMode order (colorcycle .. off), columns in RGBKeyIdx order.
struct AW20144S_RGB_Config {
    static constexpr int rows = 7;
    static constexpr int keys = int(RGBKeyIdx::max);
    static constexpr qsizetype size = 376;

    quint32 flag = 0;
    quint8 lightmode = 0;
    std::array<std::array<quint8, keys>, rows> lightbrightness{};
    std::array<std::array<KRGBColor, keys>, rows> lightcolor{};
    std::array<quint8, int(RGBModeFrequencyIdx::max)> lightfrequency{};
    std::array<quint8, int(RGBModeBrightnessMaximum::max)> modelightbrightness{};
    quint8 reserve = 0;

    void write(ByteWriter &w) const;
    static AW20144S_RGB_Config read(ByteReader &r);
    // Appends the 376 record bytes.
    void append(QByteArray &out) const;
    friend bool operator==(const AW20144S_RGB_Config &, const AW20144S_RGB_Config &) = default;
};

// One combo key: 32 bytes.
struct ComboContent {
    static constexpr qsizetype maskCount = 6;
    static constexpr qsizetype size = 8 + 4 * maskCount;
    quint32 flag = 0;
    quint32 triggerPhysicalkey = 0;
    std::array<quint32, maskCount> comboKeymask{};

    void write(ByteWriter &w) const;
    static ComboContent read(ByteReader &r);
    friend bool operator==(const ComboContent &, const ComboContent &) = default;
};

// The combo keys of one slot: 164 bytes.
struct ComboConfig {
    static constexpr qsizetype comboCount = 5;
    static constexpr qsizetype size = 4 + ComboContent::size * comboCount;
    quint32 flag = 0;
    std::array<ComboContent, comboCount> comboInfo{};

    void write(ByteWriter &w) const;
    static ComboConfig read(ByteReader &r);
    // Appends the 164 record bytes.
    void append(QByteArray &out) const;
    friend bool operator==(const ComboConfig &, const ComboConfig &) = default;
};

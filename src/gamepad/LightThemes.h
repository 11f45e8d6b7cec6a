#pragma once

#include "device/ByteReader.h"
#include "device/WireRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// Gyroscope settings of one slot: 12 bytes.
struct SixAxisParamsRecord {
    quint32 flag = 0;
    quint32 keysMap = 0; // KeyMap bit mask of the key that enables the gyroscope
    quint8 triggerMode = 0;
    quint8 sensitivity = 0;
    quint8 deadCompensate = 0;
    quint8 mappingType = 0;

    using R = SixAxisParamsRecord;
    static constexpr auto fields = std::tuple{Wire::field("flag", &R::flag),
                                              Wire::field("keysMap", &R::keysMap).at(4),
                                              Wire::field("triggerMode", &R::triggerMode).at(8),
                                              Wire::field("sensitivity", &R::sensitivity).at(9),
                                              Wire::field("deadCompensate", &R::deadCompensate).at(10),
                                              Wire::field("mappingType", &R::mappingType).at(11)};
    static constexpr qsizetype size = 12;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(SixAxisParamsRecord)
    TALLOWIN_WIRE_DECODE(SixAxisParamsRecord)
    TALLOWIN_WIRE_JSON(SixAxisParamsRecord)
};

// Light mode "dynamic" (chasing light): 12 bytes. Colours are 0xAARRGGBB.
struct DynamicTheme {
    quint32 flag = 0;
    quint32 color = 0;
    quint32 bgColor = 0;

    static constexpr auto fields = std::tuple{Wire::field("flag", &DynamicTheme::flag),
                                              Wire::field("color", &DynamicTheme::color).at(4),
                                              Wire::field("bgColor", &DynamicTheme::bgColor).at(8)};
    static constexpr qsizetype size = 12;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(DynamicTheme)
    TALLOWIN_WIRE_DECODE(DynamicTheme)
    TALLOWIN_WIRE_JSON(DynamicTheme)
};

// Light mode "hotwheel": 16 bytes. The placeholder names are the stored
// JSON keys and keep their spelling.
struct HotwheelTheme {
    quint32 flag = 0;
    quint32 color = 0;
    quint32 bgColor = 0;
    quint8 speed = 0;
    quint8 palcehold1 = 0;
    quint8 palcehold2 = 0;
    quint8 palcehold3 = 0;

    static constexpr auto fields = std::tuple{Wire::field("flag", &HotwheelTheme::flag),
                                              Wire::field("color", &HotwheelTheme::color).at(4),
                                              Wire::field("bgColor", &HotwheelTheme::bgColor).at(8),
                                              Wire::field("speed", &HotwheelTheme::speed).at(12),
                                              Wire::field("palcehold1", &HotwheelTheme::palcehold1).at(13),
                                              Wire::field("palcehold2", &HotwheelTheme::palcehold2).at(14),
                                              Wire::field("palcehold3", &HotwheelTheme::palcehold3).at(15)};
    static constexpr qsizetype size = 16;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(HotwheelTheme)
    TALLOWIN_WIRE_DECODE(HotwheelTheme)
    TALLOWIN_WIRE_JSON(HotwheelTheme)
};

// Light mode "solid": one colour per light segment, 24 segments (two rings
// of 12) in the configuration blocks: 100 bytes.
struct SingleTheme {
    static constexpr qsizetype colorCount = 24;
    quint32 flag = 0;
    std::array<quint32, colorCount> color{};

    static constexpr auto fields = std::tuple{Wire::field("flag", &SingleTheme::flag),
                                              Wire::field("color", &SingleTheme::color).at(4)};
    static constexpr qsizetype size = 100;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(SingleTheme)
    TALLOWIN_WIRE_DECODE(SingleTheme)
    TALLOWIN_WIRE_JSON(SingleTheme)
};

// The light themes a new slot ships with, each flagged with `tag`.
template <typename Slot>
void fillShippedThemes(Slot &s, quint32 tag)
{
    s.dynamic = DynamicTheme{tag, 0x00260032, 0x00084E50};
    s.hotwheel = HotwheelTheme{tag, 0x00CC6200, 0x00CC0000, 8, 0, 0, 0};
    s.single.flag = tag;
    s.single.color.fill(0x007E3200);
}

// Light mode of the rings; the code is the case position.
enum class RGBType : quint8 { none = 0, powerOn, dynamic, hotwheel, solid, off, max };

std::optional<RGBType> rgbTypeFromRaw(int raw);
// The string-table key of the mode's title ("关闭" for off and max alike).
QString rgbTypeTitleKey(RGBType type);
// The localised title.
QString rgbTypeTitle(RGBType type);

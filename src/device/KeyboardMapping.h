#pragma once

#include "device/ByteReader.h"
#include "device/WireRecord.h"

#include <QByteArray>
#include <QList>

// One keyboard key assignment: 12 bytes, each field u32 little-endian.
struct KeyboardMapping {
    quint32 keyCode = 0;
    quint32 mapping = 0;
    quint32 mappingType = 0;

    static constexpr auto fields = std::tuple{Wire::field("keyCode", &KeyboardMapping::keyCode),
                                              Wire::field("mapping", &KeyboardMapping::mapping).at(4),
                                              Wire::field("mappingType", &KeyboardMapping::mappingType).at(8)};
    static constexpr qsizetype size = 12;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(KeyboardMapping)
    TALLOWIN_WIRE_DECODE(KeyboardMapping)
    TALLOWIN_WIRE_JSON(KeyboardMapping)
};

// The 6-byte battery and version reply of a keyboard or a receiver:
// battery, firmware version (x 100) and type (the keyboard's edition).
struct KeyboardConfig {
    quint8 battery = 0;
    quint32 version = 0;
    quint8 type = 0;

    static constexpr auto fields = std::tuple{Wire::field("battery", &KeyboardConfig::battery),
                                              Wire::field("version", &KeyboardConfig::version).at(1),
                                              Wire::field("type", &KeyboardConfig::type).at(5)};
    static constexpr qsizetype size = 6;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(KeyboardConfig)
    TALLOWIN_WIRE_DECODE(KeyboardConfig)
    TALLOWIN_WIRE_JSON(KeyboardConfig)

    // The record of a reply, or one with every field 0 when the reply is
    // shorter than the record.
    static KeyboardConfig fromReply(QByteArrayView reply) { return fromBytes(reply).value_or(KeyboardConfig{}); }
};

// The keyboard profile record, as far as the device layer touches it: the
// keyboard core adds its lighting themes and its codec.
struct KeyboardMappingInfo {
    static constexpr int keyCount = 120;

    QByteArray profileName; // UTF-16 big-endian, read with GlobalTool
    quint8 enable = 0;
    quint8 fnLock = 0;
    quint32 sleep_time_minute = 15;
    quint32 leds_sleep_time_minute = 15;
    QList<KeyboardMapping> keyboardMappings = QList<KeyboardMapping>(keyCount);
    quint32 volumeLv = 2;
    quint32 currentColorTheme = 1;
    quint32 ledsSleep = 300;
};

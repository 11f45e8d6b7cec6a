#pragma once

#include "device/ByteReader.h"

#include <QByteArray>
#include <QList>

class ByteWriter;

// One keyboard key assignment: 12 bytes, each field u32 little-endian.
struct KeyboardMapping {
    static constexpr qsizetype size = 12;

    quint32 keyCode = 0;
    quint32 mapping = 0;
    quint32 mappingType = 0;

    QByteArray toBytes() const;
    void write(ByteWriter &w) const;
    static KeyboardMapping read(ByteReader &r);
    static Decoded<KeyboardMapping> fromBytes(QByteArrayView bytes);

    friend bool operator==(const KeyboardMapping &, const KeyboardMapping &) = default;
};

// Battery, firmware version and type of a connected keyboard or receiver.
struct KeyboardConfig {
    quint8 battery = 0;
    quint32 version = 0;
    quint8 type = 0;
    friend bool operator==(const KeyboardConfig &, const KeyboardConfig &) = default;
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

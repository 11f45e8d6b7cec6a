#pragma once

#include "device/ByteReader.h"
#include "device/GamepadEnums.h"
#include "device/RecordMacroFunRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <initializer_list>

class ByteWriter;

// One controller profile slot and its sub-records. Every sub-record has a
// fixed wire size (little-endian, floats IEEE-754 single precision, arrays
// element after element with their counts fixed by the types) and a JSON
// form keyed by its field names that decodes only when every key is present
// and every array has its count.
//
// Each sub-record R offers: R::size, write(ByteWriter&), R::read(ByteReader&),
// toBytes(), R::fromBytes(bytes), toJson(), R::fromJson(object).
#define TALLOWIN_WIRE_RECORD(R)                                                         \
    QByteArray toBytes() const;                                                         \
    void write(ByteWriter &w) const;                                                    \
    static R read(ByteReader &r);                                                       \
    static Decoded<R> fromBytes(QByteArrayView bytes);                                  \
    QJsonObject toJson() const;                                                         \
    static Decoded<R> fromJson(const QJsonObject &object, const QString &path = {});    \
    friend bool operator==(const R &, const R &) = default;

// The slot name: UTF-16 big-endian, zero-filled to 32 bytes (16 characters;
// a longer name is cut after its 16th character on the wire).
struct ConfigFileName {
    static constexpr qsizetype size = 32;
    QByteArray name = QByteArray(size, '\0');

    QString text() const;
    static ConfigFileName fromText(const QString &text);
    TALLOWIN_WIRE_RECORD(ConfigFileName)
};

struct RumbleParamsRecord {
    static constexpr qsizetype size = 12;
    quint32 flag = 0;
    std::array<float, 2> zoomOut{}; // scale factors
    TALLOWIN_WIRE_RECORD(RumbleParamsRecord)
};

struct ActionRange {
    static constexpr qsizetype size = 2;
    quint8 startValue = 0;
    quint8 endValue = 0;
    TALLOWIN_WIRE_RECORD(ActionRange)
};

// A tag and two ranges: stick ranges, trigger ranges and the XInput
// vibration ranges share this layout.
struct RangeParamsRecord {
    static constexpr qsizetype size = 8;
    quint32 flag = 0;
    std::array<ActionRange, 2> range{};
    TALLOWIN_WIRE_RECORD(RangeParamsRecord)
};
using JoyParamsRecord = RangeParamsRecord;
using TriggerParamsRecord = RangeParamsRecord;
using XInputRumbleParamsRecord = RangeParamsRecord;

// The stick and trigger option bits over a u32. The pages give the twelve
// options their meaning.
struct JoyTriggerSpecialFeature {
    quint32 rawValue = 0;

    static constexpr std::array<quint32, 12> allOptions = {
        0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x10000, 0x20000, 0x40000};

    constexpr JoyTriggerSpecialFeature() = default;
    constexpr explicit JoyTriggerSpecialFeature(quint32 raw) : rawValue(raw) {}
    constexpr JoyTriggerSpecialFeature(std::initializer_list<JoyTriggerSpecialFeature> options)
    {
        for (JoyTriggerSpecialFeature o : options)
            rawValue |= o.rawValue;
    }
    constexpr bool contains(JoyTriggerSpecialFeature o) const { return (rawValue & o.rawValue) == o.rawValue; }
    constexpr bool isEmpty() const { return rawValue == 0; }
    friend constexpr JoyTriggerSpecialFeature operator|(JoyTriggerSpecialFeature a, JoyTriggerSpecialFeature b)
    { return JoyTriggerSpecialFeature(a.rawValue | b.rawValue); }
    friend constexpr JoyTriggerSpecialFeature operator&(JoyTriggerSpecialFeature a, JoyTriggerSpecialFeature b)
    { return JoyTriggerSpecialFeature(a.rawValue & b.rawValue); }
    friend constexpr JoyTriggerSpecialFeature operator^(JoyTriggerSpecialFeature a, JoyTriggerSpecialFeature b)
    { return JoyTriggerSpecialFeature(a.rawValue ^ b.rawValue); }
    friend constexpr JoyTriggerSpecialFeature operator-(JoyTriggerSpecialFeature a, JoyTriggerSpecialFeature b)
    { return JoyTriggerSpecialFeature(a.rawValue & ~b.rawValue); }
    friend constexpr bool operator==(JoyTriggerSpecialFeature, JoyTriggerSpecialFeature) = default;
};

struct JoyTriggerSpecialFeatureStruct {
    static constexpr qsizetype size = 8;
    quint32 flag = 0;
    quint32 feature = 0; // JoyTriggerSpecialFeature bits
    TALLOWIN_WIRE_RECORD(JoyTriggerSpecialFeatureStruct)
};

// Button mapping: one KeyMap value per GpMapKey position.
struct MapKeyRecord {
    static constexpr qsizetype size = 92;
    static constexpr int keyCount = 22;
    quint32 flag = 0;
    std::array<quint32, keyCount> key{};
    TALLOWIN_WIRE_RECORD(MapKeyRecord)
};

// One button macro of up to 18 steps.
struct NewMacroKeyRecord {
    static constexpr qsizetype size = 96;
    static constexpr int stepCount = 18;
    quint32 keyMap = 0;
    std::array<quint16, stepCount> intervalTimeIndex{};
    std::array<quint16, stepCount> keyIndex{};
    std::array<quint8, stepCount> digitalJoy{};
    quint8 maxIndex = 0;
    quint8 placehold = 0;
    TALLOWIN_WIRE_RECORD(NewMacroKeyRecord)
};

struct NewMacroFunRecord {
    static constexpr qsizetype size = 392;
    static constexpr int recordCount = 4;
    quint32 flag = 0;
    quint8 totalCnt = 0;
    quint8 placehold1 = 0;
    quint8 placehold2 = 0;
    quint8 placehold3 = 0;
    std::array<NewMacroKeyRecord, recordCount> record{};
    TALLOWIN_WIRE_RECORD(NewMacroFunRecord)
};

#undef TALLOWIN_WIRE_RECORD

// One profile slot. It has no wire form of its own: the three-slot record
// (CustomConfigRecord) lays the slots' sub-records out block by block.
struct GamepadSlotConfig {
    quint32 flag = 0; // recordTag when configured, else 0
    quint32 crcValue = 0;
    quint16 gamepadMode = 0; // GamepadMode code
    quint16 curSlot = 0;     // 0, 1 or 2
    ConfigFileName fileName;
    RumbleParamsRecord rumble;
    JoyParamsRecord joystick;
    TriggerParamsRecord trigger;
    JoyTriggerSpecialFeatureStruct specialFeature;
    MapKeyRecord mapKey;
    NewMacroFunRecord macroFun;
    RecordMacroFunRecord recordMacroFun;
    XInputRumbleParamsRecord xRumble;

    // A new slot for `platform` (trigger ranges and key array depend on it).
    static GamepadSlotConfig defaultConfig(GamepadMode platform);
    // The same for GamepadManager::shared().currentPlatform.
    static GamepadSlotConfig defaultConfig();
    // The default key array for `platform`: entry i belongs to GpMapKey i.
    static std::array<quint32, MapKeyRecord::keyCount> defaultKeyMap(GamepadMode platform);
    static std::array<quint32, MapKeyRecord::keyCount> defaultKeyMap();
    // The key array of the platforms other than XInput and Switch.
    static std::array<quint32, MapKeyRecord::keyCount> standardKeyMap();

    QJsonObject toJson() const;
    static Decoded<GamepadSlotConfig> fromJson(const QJsonObject &object, const QString &path = {});

    friend bool operator==(const GamepadSlotConfig &, const GamepadSlotConfig &) = default;
};

#pragma once

#include "device/ByteReader.h"
#include "device/GamepadEnums.h"
#include "device/RecordMacroFunRecord.h"
#include "device/WireRecord.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <array>
#include <initializer_list>

// One controller profile slot and its sub-records. Every sub-record is
// declared by its field table (device/WireRecord.h): little-endian, floats
// IEEE-754 single precision, arrays element after element with their
// counts fixed by the types. The JSON form is keyed by the field names and
// decodes only when every key is present and every array has its count.
//
// Each sub-record R offers: R::size, write(ByteWriter&), R::read(ByteReader&),
// toBytes(), R::fromBytes(bytes), toJson(), R::fromJson(object).

// The slot name: UTF-16 big-endian, zero-filled to 32 bytes (16 characters;
// a longer name is cut after its 16th character on the wire).
struct ConfigFileName {
    QByteArray name = QByteArray(32, '\0');

    static constexpr auto fields = std::tuple{Wire::bytes("name", &ConfigFileName::name, 32)};
    static constexpr qsizetype size = 32;
    static_assert(Wire::checkLayout(fields, size));

    QString text() const;
    static ConfigFileName fromText(const QString &text);
    TALLOWIN_WIRE_RECORD(ConfigFileName)
    TALLOWIN_WIRE_DECODE(ConfigFileName)
    TALLOWIN_WIRE_JSON(ConfigFileName)
};

struct RumbleParamsRecord {
    quint32 flag = 0;
    std::array<float, 2> zoomOut{}; // scale factors

    static constexpr auto fields = std::tuple{Wire::field("flag", &RumbleParamsRecord::flag),
                                              Wire::field("zoomOut", &RumbleParamsRecord::zoomOut).at(4)};
    static constexpr qsizetype size = 12;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(RumbleParamsRecord)
    TALLOWIN_WIRE_DECODE(RumbleParamsRecord)
    TALLOWIN_WIRE_JSON(RumbleParamsRecord)
};

struct ActionRange {
    quint8 startValue = 0;
    quint8 endValue = 0;

    static constexpr auto fields = std::tuple{Wire::field("startValue", &ActionRange::startValue),
                                              Wire::field("endValue", &ActionRange::endValue)};
    static constexpr qsizetype size = 2;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(ActionRange)
    TALLOWIN_WIRE_DECODE(ActionRange)
    TALLOWIN_WIRE_JSON(ActionRange)
};

// A tag and two ranges: stick ranges, trigger ranges and the XInput
// vibration ranges share this layout.
struct RangeParamsRecord {
    quint32 flag = 0;
    std::array<ActionRange, 2> range{};

    static constexpr auto fields = std::tuple{Wire::field("flag", &RangeParamsRecord::flag),
                                              Wire::field("range", &RangeParamsRecord::range).at(4)};
    static constexpr qsizetype size = 8;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(RangeParamsRecord)
    TALLOWIN_WIRE_DECODE(RangeParamsRecord)
    TALLOWIN_WIRE_JSON(RangeParamsRecord)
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
    quint32 flag = 0;
    quint32 feature = 0; // JoyTriggerSpecialFeature bits

    static constexpr auto fields = std::tuple{Wire::field("flag", &JoyTriggerSpecialFeatureStruct::flag),
                                              Wire::field("feature", &JoyTriggerSpecialFeatureStruct::feature).at(4)};
    static constexpr qsizetype size = 8;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(JoyTriggerSpecialFeatureStruct)
    TALLOWIN_WIRE_DECODE(JoyTriggerSpecialFeatureStruct)
    TALLOWIN_WIRE_JSON(JoyTriggerSpecialFeatureStruct)
};

// Button mapping: a tag and one KeyMap value per GpMapKey position (22 on
// most controllers, 24 on the PlinketPro).
template <int Keys>
struct MapKeyRecordOf {
    static constexpr int keyCount = Keys;
    quint32 flag = 0;
    std::array<quint32, keyCount> key{};

    static constexpr auto fields = std::tuple{Wire::field("flag", &MapKeyRecordOf::flag),
                                              Wire::field("key", &MapKeyRecordOf::key).at(4)};
    static constexpr qsizetype size = 4 + 4 * keyCount;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(MapKeyRecordOf)
    TALLOWIN_WIRE_DECODE(MapKeyRecordOf)
    TALLOWIN_WIRE_JSON(MapKeyRecordOf)
};
using MapKeyRecord = MapKeyRecordOf<22>;
static_assert(MapKeyRecord::size == 92);

// One button macro of up to 18 steps.
struct NewMacroKeyRecord {
    static constexpr int stepCount = 18;
    quint32 keyMap = 0;
    std::array<quint16, stepCount> intervalTimeIndex{};
    std::array<quint16, stepCount> keyIndex{};
    std::array<quint8, stepCount> digitalJoy{};
    quint8 maxIndex = 0;
    quint8 placehold = 0;

    static constexpr auto fields = std::tuple{
        Wire::field("keyMap", &NewMacroKeyRecord::keyMap),
        Wire::field("intervalTimeIndex", &NewMacroKeyRecord::intervalTimeIndex).at(4),
        Wire::field("keyIndex", &NewMacroKeyRecord::keyIndex).at(40),
        Wire::field("digitalJoy", &NewMacroKeyRecord::digitalJoy).at(76),
        Wire::field("maxIndex", &NewMacroKeyRecord::maxIndex).at(94),
        Wire::field("placehold", &NewMacroKeyRecord::placehold).at(95)};
    static constexpr qsizetype size = 96;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(NewMacroKeyRecord)
    TALLOWIN_WIRE_DECODE(NewMacroKeyRecord)
    TALLOWIN_WIRE_JSON(NewMacroKeyRecord)
};

struct NewMacroFunRecord {
    static constexpr int recordCount = 4;
    quint32 flag = 0;
    quint8 totalCnt = 0;
    quint8 placehold1 = 0;
    quint8 placehold2 = 0;
    quint8 placehold3 = 0;
    std::array<NewMacroKeyRecord, recordCount> record{};

    static constexpr auto fields = std::tuple{Wire::field("flag", &NewMacroFunRecord::flag),
                                              Wire::field("totalCnt", &NewMacroFunRecord::totalCnt).at(4),
                                              Wire::field("placehold1", &NewMacroFunRecord::placehold1),
                                              Wire::field("placehold2", &NewMacroFunRecord::placehold2),
                                              Wire::field("placehold3", &NewMacroFunRecord::placehold3),
                                              Wire::field("record", &NewMacroFunRecord::record).at(8)};
    static constexpr qsizetype size = 392;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(NewMacroFunRecord)
    TALLOWIN_WIRE_DECODE(NewMacroFunRecord)
    TALLOWIN_WIRE_JSON(NewMacroFunRecord)
};

// One profile slot of the three-slot record (CustomConfigRecord), which
// lays the slots' sub-records out block by block.
// The members every controller's profile slot has; each controller's slot
// adds its own (key mapping, key macros, lighting). A slot has no wire form
// of its own: its block's field table lays the members out.
struct ControllerSlotBase {
    quint32 flag = 0; // recordTag when configured, else 0
    quint32 crcValue = 0;
    quint16 gamepadMode = 0; // GamepadMode code
    quint16 curSlot = 0;     // the slot's number
    ConfigFileName fileName;
    RumbleParamsRecord rumble;
    JoyParamsRecord joystick;
    TriggerParamsRecord trigger;
    JoyTriggerSpecialFeatureStruct specialFeature;
    RecordMacroFunRecord recordMacroFun;
    XInputRumbleParamsRecord xRumble;

    // The options whose bits are all set in specialFeature, in option order.
    QList<JoyTriggerSpecialFeature> enabledSpecialFeatures() const;

    friend bool operator==(const ControllerSlotBase &, const ControllerSlotBase &) = default;
};

struct GamepadSlotConfig : ControllerSlotBase {
    MapKeyRecord mapKey;
    NewMacroFunRecord macroFun;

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

#pragma once

#include "device/ByteReader.h"
#include "device/ByteWriter.h"
#include "device/GamepadSlotConfig.h"
#include "device/JsonReader.h"
#include "device/RecordMacroFunRecord.h"

#include <QJsonObject>
#include <QList>

// Builders and shared steps of the controller configuration records over
// the device layer's wire sub-records.
namespace SubRecords {

inline RumbleParamsRecord rumble(quint32 flag, float zoom)
{
    RumbleParamsRecord r;
    r.flag = flag;
    r.zoomOut = {zoom, zoom};
    return r;
}

inline RangeParamsRecord ranges(quint32 flag, quint8 a, quint8 b, quint8 c, quint8 d)
{
    RangeParamsRecord r;
    r.flag = flag;
    r.range = {ActionRange{a, b}, ActionRange{c, d}};
    return r;
}

inline JoyTriggerSpecialFeatureStruct specialFeature(quint32 flag, quint32 feature)
{
    JoyTriggerSpecialFeatureStruct s;
    s.flag = flag;
    s.feature = feature;
    return s;
}

inline MapKeyRecord mapKey(quint32 flag, const std::array<quint32, MapKeyRecord::keyCount> &keys)
{
    MapKeyRecord m;
    m.flag = flag;
    m.key = keys;
    return m;
}

inline NewMacroFunRecord macroFun(quint32 flag)
{
    NewMacroFunRecord m;
    m.flag = flag;
    return m;
}

inline RecordMacroFunRecord recordMacroFun(quint32 flag)
{
    RecordMacroFunRecord r = RecordMacroFunRecord::defaultRecord();
    r.flag = flag;
    return r;
}

// The options whose bits are all set in `s.feature`, in option order.
inline QList<JoyTriggerSpecialFeature> enabledFeatures(const JoyTriggerSpecialFeatureStruct &s)
{
    QList<JoyTriggerSpecialFeature> out;
    for (quint32 bit : JoyTriggerSpecialFeature::allOptions)
        if ((s.feature | bit) == s.feature)
            out.append(JoyTriggerSpecialFeature(bit));
    return out;
}

// The sub-records every controller slot shares, as a new slot ships them
// (each flagged with `tag`) ...
template <typename Slot>
void fillShippedSubRecords(Slot &s, quint32 tag)
{
    s.rumble = rumble(tag, 1.0f);
    s.joystick = ranges(tag, 11, 128, 11, 128);
    s.trigger = ranges(tag, 0, 255, 0, 255);
    s.specialFeature = specialFeature(tag, 0);
    s.mapKey = mapKey(tag, GamepadSlotConfig::standardKeyMap());
    s.recordMacroFun = recordMacroFun(tag);
    s.xRumble = ranges(tag, 0, 0, 0, 0);
}

// ... and as the all-zero slot that pads a block.
template <typename Slot>
void fillZeroSubRecords(Slot &s)
{
    s.rumble = rumble(0, 0.0f);
    s.joystick = ranges(0, 0, 0, 0, 0);
    s.trigger = ranges(0, 0, 0, 0, 0);
    s.specialFeature = specialFeature(0, 0);
    s.mapKey = mapKey(0, {});
    s.recordMacroFun = recordMacroFun(0);
    s.xRumble = ranges(0, 0, 0, 0, 0);
}

// The JSON fields every controller slot record shares.
template <typename Slot>
void insertCommonJson(QJsonObject &o, const Slot &s)
{
    o.insert("flag", double(s.flag));
    o.insert("crcValue", double(s.crcValue));
    o.insert("gamepadMode", s.gamepadMode);
    o.insert("curSlot", s.curSlot);
    o.insert("fileName", s.fileName.toJson());
    o.insert("rumble", s.rumble.toJson());
    o.insert("joystick", s.joystick.toJson());
    o.insert("trigger", s.trigger.toJson());
    o.insert("specialFeature", s.specialFeature.toJson());
    o.insert("mapKey", s.mapKey.toJson());
    o.insert("recordMacroFun", s.recordMacroFun.toJson());
    o.insert("xRumble", s.xRumble.toJson());
}

template <typename Slot>
void readCommonJson(JsonReader &f, Slot &s)
{
    s.flag = f.u32("flag");
    s.crcValue = f.u32("crcValue");
    s.gamepadMode = f.u16("gamepadMode");
    s.curSlot = f.u16("curSlot");
    s.fileName = f.record<ConfigFileName>("fileName", ConfigFileName::fromJson);
    s.rumble = f.record<RumbleParamsRecord>("rumble", RumbleParamsRecord::fromJson);
    s.joystick = f.record<JoyParamsRecord>("joystick", JoyParamsRecord::fromJson);
    s.trigger = f.record<TriggerParamsRecord>("trigger", TriggerParamsRecord::fromJson);
    s.specialFeature = f.record<JoyTriggerSpecialFeatureStruct>("specialFeature", JoyTriggerSpecialFeatureStruct::fromJson);
    s.mapKey = f.record<MapKeyRecord>("mapKey", MapKeyRecord::fromJson);
    s.recordMacroFun = f.record<RecordMacroFunRecord>("recordMacroFun", RecordMacroFunRecord::fromJson);
    s.xRumble = f.record<XInputRumbleParamsRecord>("xRumble", XInputRumbleParamsRecord::fromJson);
}

// The name field of every slot: 32 bytes each; a name longer than its
// field is refused, never cut into the next slot's.
void writeNames(ByteWriter &w, const QList<ConfigFileName> &names, qsizetype count);
QList<ConfigFileName> readNames(ByteReader &r, qsizetype count);

} // namespace SubRecords

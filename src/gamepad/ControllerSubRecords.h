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

} // namespace SubRecords

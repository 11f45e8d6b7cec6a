/*
 * Carries SGassin profiles between single slots, the three-slot block and JSON. fromSlots spreads
 * the slots over one list per field, toBytes writes those lists one after another, and fromBytes
 * and slotModel go the opposite way. The block has room for just one crcValue, gamepadMode and
 * curSlot, so slots taken from one model share them. A slot's macros travel in its JSON alone and
 * are lost on the way through the block.
 */
#include "gamepad/SGassinModel.h"

#include "gamepad/ConfigCodec.h"
#include "gamepad/JsonFields.h"

#include "device/ByteWriter.h"
#include "platform/Logging.h"

#include <cmath>

using namespace ConfigCodec;

SGassinSlotModel SGassinSlotModel::defaultModel()
{
    SGassinSlotModel s;
    s.rumble = SubRecords::rumble(kValidTag, 1.0f);
    // Sticks count to 128 and triggers to 255, as in the range functions at the end: a start of 11
    // is about 0.086 of the stick's travel, while the triggers get their whole range.
    s.joystick = SubRecords::ranges(kValidTag, 11, 128, 11, 128);
    s.trigger = SubRecords::ranges(kValidTag, 0, 255, 0, 255);
    s.specialFeature = SubRecords::specialFeature(kValidTag, 0);
    s.mapKey = SubRecords::mapKey(kValidTag, GamepadSlotConfig::standardKeyMap());
    s.macroFun = SubRecords::macroFun(0);
    s.recordMacroFun = SubRecords::recordMacroFun(kValidTag);
    s.xRumble = SubRecords::ranges(kValidTag, 0, 0, 0, 0);
    s.sixaxis = SixAxisParamsRecord{kValidTag, 0x4000, 1, 5, 40, 0};
    s.dynamic = DynamicTheme{kValidTag, 0x00260032, 0x00084E50};
    s.hotwheel = HotwheelTheme{kValidTag, 0x00CC6200, 0x00CC0000, 8, 0, 0, 0};
    s.single.flag = kValidTag;
    s.single.color.fill(0x007E3200);
    return s;
}

// The fields not set here (the names, the single values, sixaxis and the light themes) keep what
// their own types start with. The zero tags set it apart from defaultModel(), whose records carry
// kValidTag.
SGassinSlotModel SGassinSlotModel::zeroSlot()
{
    SGassinSlotModel s;
    s.rumble = SubRecords::rumble(0, 0.0f);
    s.joystick = SubRecords::ranges(0, 0, 0, 0, 0);
    s.trigger = SubRecords::ranges(0, 0, 0, 0, 0);
    s.specialFeature = SubRecords::specialFeature(0, 0);
    s.mapKey = SubRecords::mapKey(0, {});
    s.macroFun = SubRecords::macroFun(0);
    s.recordMacroFun = SubRecords::recordMacroFun(0);
    s.xRumble = SubRecords::ranges(0, 0, 0, 0, 0);
    return s;
}

QList<JoyTriggerSpecialFeature> SGassinSlotModel::enabledSpecialFeatures() const
{
    return SubRecords::enabledFeatures(specialFeature);
}

QJsonObject SGassinSlotModel::toJson() const
{
    QJsonObject o;
    SubRecords::insertCommonJson(o, *this);
    // These keys are repeated as literals in fromJson, so a renamed key has to change in both
    // places or saved profiles no longer read back.
    o.insert("macroFun", macroFun.toJson());
    o.insert("sixaxis", sixaxis.toJson());
    o.insert("dynamic", dynamic.toJson());
    o.insert("hotwheel", hotwheel.toJson());
    o.insert("single", single.toJson());
    o.insert("macros", macros);
    return o;
}

Decoded<SGassinSlotModel> SGassinSlotModel::fromJson(const QJsonObject &o)
{
    JsonFields f(o);
    SGassinSlotModel s;
    SubRecords::readCommonJson(f, s);
    s.macroFun = SubRecords::nested<NewMacroFunRecord>(f, "macroFun");
    s.sixaxis = f.nested<SixAxisParamsRecord>("sixaxis", &SixAxisParamsRecord::fromJson);
    s.dynamic = f.nested<DynamicTheme>("dynamic", &DynamicTheme::fromJson);
    s.hotwheel = f.nested<HotwheelTheme>("hotwheel", &HotwheelTheme::fromJson);
    s.single = f.nested<SingleTheme>("single", &SingleTheme::fromJson);
    s.macros = f.array("macros");
    // The reads above do not stop at a failure; this one test after the last of them throws the
    // half-filled slot away, so a new field must be read before it.
    if (!f.ok())
        return std::unexpected(f.error());
    return s;
}

SGassinModel SGassinModel::defaultModel()
{
    // Not three copies of SGassinSlotModel::defaultModel(): the slots are zero slots in which only
    // rumble, joystick and trigger are tagged valid, so their ranges and rumble strengths are
    // still zero.
    SGassinSlotModel s = SGassinSlotModel::zeroSlot();
    s.rumble.flag = kValidTag;
    s.joystick.flag = kValidTag;
    s.trigger.flag = kValidTag;
    return fromSlots({s, s, s});
}

SGassinModel SGassinModel::fromSlots(const QList<SGassinSlotModel> &slotList)
{
    SGassinModel m;
    const QList<SGassinSlotModel> kept = slotList.mid(0, slotCount);
    // last() needs an entry, so an empty list leaves the single values at 0. Given four slots the
    // values come from the third, as the fourth is already cut off; given two, from the second,
    // not from the zero slot that fills the third place.
    if (!kept.isEmpty()) {
        m.crcValue = kept.last().crcValue;
        m.gamepadMode = kept.last().gamepadMode;
        m.curSlot = kept.last().curSlot;
    }
    const SGassinSlotModel zero = SGassinSlotModel::zeroSlot();
    for (int i = 0; i < slotCount; ++i) {
        // Every list gets exactly one entry a turn, so all of them end at slotCount and the same
        // index means the same slot in each. A field missed here would stay empty and make
        // slotModel return nothing.
        const SGassinSlotModel &s = i < kept.size() ? kept.at(i) : zero;
        m.flag.append(s.flag);
        m.fileName.append(s.fileName);
        m.rumble.append(s.rumble);
        m.joystick.append(s.joystick);
        m.trigger.append(s.trigger);
        m.specialFeature.append(s.specialFeature);
        m.mapKey.append(s.mapKey);
        m.macroFun.append(s.macroFun);
        m.recordMacroFun.append(s.recordMacroFun);
        m.xRumble.append(s.xRumble);
        m.sixaxis.append(s.sixaxis);
        m.dynamic.append(s.dynamic);
        m.hotwheel.append(s.hotwheel);
        m.single.append(s.single);
    }
    return m;
}

std::optional<SGassinSlotModel> SGassinModel::slotModel(int index) const
{
    if (index < 0 || index >= slotCount) {
        debugLog() << "Invalid slot number. Must be between 0 and" << slotCount - 1;
        return std::nullopt;
    }
    // A model not built by fromSlots or fromBytes can have empty or short lists, and at() must not
    // be called past the end. One short list is enough to give no slot. Negative indexes are
    // already turned away above, since this compares with the upper end only.
    const auto has = [index](const auto &list) { return index < list.size(); };
    if (!(has(flag) && has(fileName) && has(rumble) && has(joystick) && has(trigger) && has(specialFeature) &&
          has(mapKey) && has(macroFun) && has(recordMacroFun) && has(xRumble) && has(sixaxis) && has(dynamic) &&
          has(hotwheel) && has(single)))
        return std::nullopt;
    SGassinSlotModel s;
    s.flag = flag.at(index);
    // The same three values go into whichever slot is asked for; macros stays empty, as the model
    // has none to give.
    s.crcValue = crcValue;
    s.gamepadMode = gamepadMode;
    s.curSlot = curSlot;
    s.fileName = fileName.at(index);
    s.rumble = rumble.at(index);
    s.joystick = joystick.at(index);
    s.trigger = trigger.at(index);
    s.specialFeature = specialFeature.at(index);
    s.mapKey = mapKey.at(index);
    s.macroFun = macroFun.at(index);
    s.recordMacroFun = recordMacroFun.at(index);
    s.xRumble = xRumble.at(index);
    s.sixaxis = sixaxis.at(index);
    s.dynamic = dynamic.at(index);
    s.hotwheel = hotwheel.at(index);
    s.single = single.at(index);
    return s;
}

Decoded<QByteArray> SGassinModel::toBytes() const
{
    // The order of the writes is the layout: flags take bytes 0 to 11, the single values 12 to 19,
    // the names 20 to 115. Three slots are written per field, so a record that grew by 4 bytes
    // would push everything after it 12 bytes on. The offsets given to expectOffset and
    // forEachField then have to move as well.
    return encodeBlock(size, [this](ByteWriter &w) {
        writeU32s(w, flag, slotCount);
        w.u32(crcValue);
        w.u16(gamepadMode);
        w.u16(curSlot);
        SubRecords::writeNames(w, fileName, slotCount);
        expectOffset(w, rumbleOffset, "rumble");
        writeSlots(w, rumble, slotCount);
        writeSlots(w, joystick, slotCount);
        writeSlots(w, trigger, slotCount);
        writeSlots(w, specialFeature, slotCount);
        expectOffset(w, mapKeyOffset, "mapKey");
        writeSlots(w, mapKey, slotCount);
        expectOffset(w, macroFunOffset, "macroFun");
        writeSlots(w, macroFun, slotCount);
        expectOffset(w, recordMacroFunOffset, "recordMacroFun");
        writeSlots(w, recordMacroFun, slotCount);
        expectOffset(w, xRumbleOffset, "xRumble");
        writeSlots(w, xRumble, slotCount);
        expectOffset(w, sixaxisOffset, "sixaxis");
        writeSlots(w, sixaxis, slotCount);
        writeSlots(w, dynamic, slotCount);
        writeSlots(w, hotwheel, slotCount);
        expectOffset(w, singleOffset, "single");
        writeSlots(w, single, slotCount);
    });
}

Decoded<SGassinModel> SGassinModel::fromBytes(QByteArrayView bytes)
{
    return decodeBlock<SGassinModel>(bytes, size, [](ByteReader &r) {
        SGassinModel m;
        m.flag = readU32s(r, slotCount);
        // Taken over as stored; it is not compared with the other bytes here.
        m.crcValue = r.u32();
        m.gamepadMode = r.u16();
        m.curSlot = r.u16();
        m.fileName = SubRecords::readNames(r, slotCount);
        m.rumble = readSlots<RumbleParamsRecord>(r, slotCount);
        m.joystick = readSlots<JoyParamsRecord>(r, slotCount);
        m.trigger = readSlots<TriggerParamsRecord>(r, slotCount);
        m.specialFeature = readSlots<JoyTriggerSpecialFeatureStruct>(r, slotCount);
        m.mapKey = readSlots<MapKeyRecord>(r, slotCount);
        m.macroFun = readSlots<NewMacroFunRecord>(r, slotCount);
        // The key macros before this point take 3 x 392 = 1176 bytes, from 500 to 1676.
        expectOffset(r, recordMacroFunOffset, "recordMacroFun");
        m.recordMacroFun = readSlots<RecordMacroFunRecord>(r, slotCount);
        m.xRumble = readSlots<XInputRumbleParamsRecord>(r, slotCount);
        m.sixaxis = readSlots<SixAxisParamsRecord>(r, slotCount);
        m.dynamic = readSlots<DynamicTheme>(r, slotCount);
        m.hotwheel = readSlots<HotwheelTheme>(r, slotCount);
        m.single = readSlots<SingleTheme>(r, slotCount);
        expectOffset(r, size, "end");
        return m;
    });
}

namespace {
quint8 rangeByte(double v, double factor)
{
    // Written as a negated test so that NaN, for which every comparison is false, also ends here
    // and never reaches the conversion to quint8.
    if (!(v > 0))
        return 0;
    // Capping v before the product keeps the result within factor, and so within a byte: with 255,
    // 0.5 gives 127.5 and then 128, and 1.7 gives 255.
    return quint8(std::round(std::min(v, 1.0) * factor));
}

RangeParamsRecord rangeRecord(double a, double b, double c, double d, double factor)
{
    return SubRecords::ranges(kValidTag, rangeByte(a, factor), rangeByte(b, factor), rangeByte(c, factor),
                                 rangeByte(d, factor));
}
} // namespace

TriggerParamsRecord triggerRangeBytes(double leftStart, double leftEnd, double rightStart, double rightEnd)
{
    return rangeRecord(leftStart, leftEnd, rightStart, rightEnd, 255);
}

// Full scale is 128 here, so the same slider gives another byte than for a trigger: 0.2 is 25.6,
// rounded to 26, against 51.
JoyParamsRecord joystickRangeBytes(double leftStart, double leftEnd, double rightStart, double rightEnd)
{
    return rangeRecord(leftStart, leftEnd, rightStart, rightEnd, 128);
}

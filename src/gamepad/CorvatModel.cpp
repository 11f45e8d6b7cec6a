#include "gamepad/CorvatModel.h"

#include "gamepad/ConfigCodec.h"
#include "gamepad/JsonFields.h"

#include "device/ByteWriter.h"
#include "platform/Logging.h"

using namespace ConfigCodec;

CorvatSlotModel CorvatSlotModel::defaultModel()
{
    CorvatSlotModel s;
    s.rumble = SubRecords::rumble(kValidTag, 1.0f);
    s.joystick = SubRecords::ranges(kValidTag, 11, 128, 11, 128);
    s.trigger = SubRecords::ranges(kValidTag, 0, 255, 0, 255);
    s.specialFeature = SubRecords::specialFeature(kValidTag, 0);
    s.mapKey = SubRecords::mapKey(kValidTag, GamepadSlotConfig::standardKeyMap());
    s.recordMacroFun = SubRecords::recordMacroFun(kValidTag);
    s.xRumble = SubRecords::ranges(kValidTag, 0, 0, 0, 0);
    s.sixaxis = SixAxisParamsRecord{0, 0x4000, 1, 5, 40, 0};
    s.dynamic = DynamicTheme{kValidTag, 0x00260032, 0x00084E50};
    s.hotwheel = HotwheelTheme{kValidTag, 0x00CC6200, 0x00CC0000, 8, 0, 0, 0};
    s.single.flag = kValidTag;
    s.single.color.fill(0x007E3200);
    return s;
}

CorvatSlotModel CorvatSlotModel::zeroSlot()
{
    CorvatSlotModel s;
    s.rumble = SubRecords::rumble(0, 0.0f);
    s.joystick = SubRecords::ranges(0, 0, 0, 0, 0);
    s.trigger = SubRecords::ranges(0, 0, 0, 0, 0);
    s.specialFeature = SubRecords::specialFeature(0, 0);
    s.mapKey = SubRecords::mapKey(0, {});
    s.recordMacroFun = SubRecords::recordMacroFun(0);
    s.xRumble = SubRecords::ranges(0, 0, 0, 0, 0);
    return s;
}

QList<JoyTriggerSpecialFeature> CorvatSlotModel::enabledSpecialFeatures() const
{
    return SubRecords::enabledFeatures(specialFeature);
}

QJsonObject CorvatSlotModel::toJson() const
{
    QJsonObject o;
    SubRecords::insertCommonJson(o, *this);
    o.insert("sixaxis", sixaxis.toJson());
    o.insert("dynamic", dynamic.toJson());
    o.insert("hotwheel", hotwheel.toJson());
    o.insert("single", single.toJson());
    return o;
}

Decoded<CorvatSlotModel> CorvatSlotModel::fromJson(const QJsonObject &o)
{
    JsonFields f(o);
    CorvatSlotModel s;
    SubRecords::readCommonJson(f, s);
    s.sixaxis = f.nested<SixAxisParamsRecord>("sixaxis", &SixAxisParamsRecord::fromJson);
    s.dynamic = f.nested<DynamicTheme>("dynamic", &DynamicTheme::fromJson);
    s.hotwheel = f.nested<HotwheelTheme>("hotwheel", &HotwheelTheme::fromJson);
    s.single = f.nested<SingleTheme>("single", &SingleTheme::fromJson);
    if (!f.ok())
        return std::unexpected(f.error());
    return s;
}

CorvatModel CorvatModel::emptyModel() { return fromSlots({}); }

CorvatModel CorvatModel::fromSlots(const QList<CorvatSlotModel> &slotList)
{
    CorvatModel m;
    const QList<CorvatSlotModel> kept = slotList.mid(0, slotCount);
    if (!kept.isEmpty()) {
        m.crcValue = kept.last().crcValue;
        m.gamepadMode = kept.last().gamepadMode;
        m.curSlot = kept.last().curSlot;
    }
    const CorvatSlotModel zero = CorvatSlotModel::zeroSlot();
    for (int i = 0; i < slotCount; ++i) {
        const CorvatSlotModel &s = i < kept.size() ? kept.at(i) : zero;
        m.flag.append(s.flag);
        m.fileName.append(s.fileName);
        m.rumble.append(s.rumble);
        m.joystick.append(s.joystick);
        m.trigger.append(s.trigger);
        m.specialFeature.append(s.specialFeature);
        m.mapKey.append(s.mapKey);
        m.recordMacroFun.append(s.recordMacroFun);
        m.xRumble.append(s.xRumble);
        m.sixaxis.append(s.sixaxis);
        m.dynamic.append(s.dynamic);
        m.hotwheel.append(s.hotwheel);
        m.single.append(s.single);
    }
    return m;
}

std::optional<CorvatSlotModel> CorvatModel::slotModel(int index) const
{
    if (index < 0 || index >= slotCount) {
        debugLog() << "Invalid slot number. Must be between 0 and" << slotCount - 1;
        return std::nullopt;
    }
    // A model whose fields lost entries (not one the constructors make)
    // has no such slot either.
    const auto has = [index](const auto &list) { return index < list.size(); };
    if (!(has(flag) && has(fileName) && has(rumble) && has(joystick) && has(trigger) && has(specialFeature) &&
          has(mapKey) && has(recordMacroFun) && has(xRumble) && has(sixaxis) && has(dynamic) && has(hotwheel) &&
          has(single)))
        return std::nullopt;
    CorvatSlotModel s;
    s.flag = flag.at(index);
    s.crcValue = crcValue;
    s.gamepadMode = gamepadMode;
    s.curSlot = curSlot;
    s.fileName = fileName.at(index);
    s.rumble = rumble.at(index);
    s.joystick = joystick.at(index);
    s.trigger = trigger.at(index);
    s.specialFeature = specialFeature.at(index);
    s.mapKey = mapKey.at(index);
    s.recordMacroFun = recordMacroFun.at(index);
    s.xRumble = xRumble.at(index);
    s.sixaxis = sixaxis.at(index);
    s.dynamic = dynamic.at(index);
    s.hotwheel = hotwheel.at(index);
    s.single = single.at(index);
    return s;
}

Decoded<QByteArray> CorvatModel::toBytes() const
{
    return encodeBlock(size, [this](ByteWriter &w) {
        writeU32s(w, flag, slotCount);
        w.u32(crcValue);
        w.u16(gamepadMode);
        w.u16(curSlot);
        SubRecords::writeNames(w, fileName, slotCount);
        expectOffset(w, rumbleParamsRecordOffset, "rumble");
        writeSlots(w, rumble, slotCount);
        writeSlots(w, joystick, slotCount);
        writeSlots(w, trigger, slotCount);
        writeSlots(w, specialFeature, slotCount);
        expectOffset(w, mapKeyRecordOffset, "mapKey");
        writeSlots(w, mapKey, slotCount);
        expectOffset(w, recordMacroFunRecordOffset, "recordMacroFun");
        writeSlots(w, recordMacroFun, slotCount);
        expectOffset(w, xinputRumbleParamsRecordOffset, "xRumble");
        writeSlots(w, xRumble, slotCount);
        writeSlots(w, sixaxis, slotCount);
        expectOffset(w, dynamicOffset, "dynamic");
        writeSlots(w, dynamic, slotCount);
        writeSlots(w, hotwheel, slotCount);
        expectOffset(w, singleOffset, "single");
        writeSlots(w, single, slotCount);
    });
}

Decoded<CorvatModel> CorvatModel::fromBytes(QByteArrayView bytes)
{
    return decodeBlock<CorvatModel>(bytes, size, [](ByteReader &r) {
        CorvatModel m;
        m.flag = readU32s(r, slotCount);
        m.crcValue = r.u32();
        m.gamepadMode = r.u16();
        m.curSlot = r.u16();
        m.fileName = SubRecords::readNames(r, slotCount);
        m.rumble = readSlots<RumbleParamsRecord>(r, slotCount);
        m.joystick = readSlots<JoyParamsRecord>(r, slotCount);
        m.trigger = readSlots<TriggerParamsRecord>(r, slotCount);
        m.specialFeature = readSlots<JoyTriggerSpecialFeatureStruct>(r, slotCount);
        m.mapKey = readSlots<MapKeyRecord>(r, slotCount);
        expectOffset(r, recordMacroFunRecordOffset, "recordMacroFun");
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

#include "gamepad/PlinketProModel.h"

#include "gamepad/ConfigCodec.h"

#include "device/ByteWriter.h"
#include "platform/Logging.h"

using namespace ConfigCodec;

void PlinketProMapKeyRecord::write(ByteWriter &w) const
{
    w.u32(flag);
    for (quint32 k : key)
        w.u32(k);
}

PlinketProMapKeyRecord PlinketProMapKeyRecord::read(ByteReader &r)
{
    PlinketProMapKeyRecord m;
    m.flag = r.u32();
    for (quint32 &k : m.key)
        k = r.u32();
    return m;
}

namespace {
ComboConfig taggedCombos()
{
    ComboConfig c;
    c.flag = kValidTag;
    for (ComboContent &k : c.comboInfo)
        k.flag = kValidTag;
    return c;
}
} // namespace

PlinketProSingleModel PlinketProSingleModel::defaultModel()
{
    PlinketProSingleModel s;
    s.rumble = SubRecords::rumble(0, 1.0f);
    s.joystick = SubRecords::ranges(kValidTag, 17, 128, 17, 128);
    // The first range ends at 77, as the controller ships it.
    s.trigger = SubRecords::ranges(kValidTag, 77, 77, 77, 255);
    s.specialFeature = SubRecords::specialFeature(kValidTag, 0);
    s.mapKey.flag = kValidTag;
    s.macroFun = SubRecords::macroFun(kValidTag);
    s.recordMacroFun = SubRecords::recordMacroFun(kValidTag);
    s.xRumble = SubRecords::ranges(kValidTag, 0, 0, 0, 0);
    s.rgbConfig.flag = kValidTag;
    s.comboConfig = taggedCombos();
    return s;
}

PlinketProSingleModel PlinketProSingleModel::zeroSlot()
{
    PlinketProSingleModel s;
    s.recordMacroFun = SubRecords::recordMacroFun(0);
    s.rgbConfig.flag = kValidTag;
    s.comboConfig = taggedCombos();
    return s;
}

QList<JoyTriggerSpecialFeature> PlinketProSingleModel::enabledSpecialFeatures() const
{
    return SubRecords::enabledFeatures(specialFeature);
}

qsizetype PlinketProModel::base(Field field)
{
    static constexpr qsizetype bases[] = {0,   8,   12,   14,   16,   80,   104,  120,
                                          136, 152, 352, 1136, 1568, 1584, 2336, 2664};
    return bases[int(field)];
}

qsizetype PlinketProModel::fieldSize(Field field)
{
    static constexpr qsizetype sizes[] = {4, 4, 2, 2, 32, 12, 8, 8, 8, 100, 392, 216, 8, 376, 164, 2664};
    return sizes[int(field)];
}

std::optional<qsizetype> PlinketProModel::offset(Field field, int slot)
{
    if (slot < 0 || slot >= slotCount || field == Field::all)
        return std::nullopt;
    const bool single = field == Field::crcValue || field == Field::gamepadMode || field == Field::curSlot;
    if (single && slot != 0)
        return std::nullopt;
    return base(field) + slot * fieldSize(field);
}

PlinketProModel PlinketProModel::defaultModel()
{
    const PlinketProSingleModel s = PlinketProSingleModel::defaultModel();
    return fromSlots({s, s});
}

PlinketProModel PlinketProModel::fromSlots(const QList<PlinketProSingleModel> &slotList)
{
    PlinketProModel m;
    const QList<PlinketProSingleModel> kept = slotList.mid(0, slotCount);
    if (!kept.isEmpty()) {
        m.crcValue = kept.first().crcValue;
        m.gamepadMode = kept.first().gamepadMode;
        m.curSlot = kept.first().curSlot;
    }
    const PlinketProSingleModel zero = PlinketProSingleModel::zeroSlot();
    for (int i = 0; i < slotCount; ++i) {
        const PlinketProSingleModel &s = i < kept.size() ? kept.at(i) : zero;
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
        m.rgbConfig.append(s.rgbConfig);
        m.comboConfig.append(s.comboConfig);
    }
    return m;
}

std::optional<PlinketProSingleModel> PlinketProModel::slotModel(int index) const
{
    if (index < 0 || index >= slotCount) {
        debugLog() << "PlinketProModel: invalid slot" << index;
        return std::nullopt;
    }
    const auto has = [index](const auto &list) { return index < list.size(); };
    if (!(has(flag) && has(fileName) && has(rumble) && has(joystick) && has(trigger) && has(specialFeature) &&
          has(mapKey) && has(macroFun) && has(recordMacroFun) && has(xRumble) && has(rgbConfig) &&
          has(comboConfig)))
        return std::nullopt;
    PlinketProSingleModel s;
    s.flag = flag.at(index);
    s.crcValue = crcValue;
    s.gamepadMode = gamepadMode;
    s.curSlot = quint16(index);
    s.fileName = fileName.at(index);
    s.rumble = rumble.at(index);
    s.joystick = joystick.at(index);
    s.trigger = trigger.at(index);
    s.specialFeature = specialFeature.at(index);
    s.mapKey = mapKey.at(index);
    s.macroFun = macroFun.at(index);
    s.recordMacroFun = recordMacroFun.at(index);
    s.xRumble = xRumble.at(index);
    s.rgbConfig = rgbConfig.at(index);
    s.comboConfig = comboConfig.at(index);
    return s;
}

QList<PlinketProSingleModel> PlinketProModel::slotModels() const
{
    QList<PlinketProSingleModel> out;
    for (int i = 0; i < slotCount; ++i)
        if (auto s = slotModel(i))
            out.append(*s);
    return out;
}

Decoded<QByteArray> PlinketProModel::toBytes() const
{
    return encodeBlock(size, [this](ByteWriter &w) {
        writeU32s(w, flag, slotCount);
        w.u32(crcValue);
        w.u16(gamepadMode);
        w.u16(curSlot);
        SubRecords::writeNames(w, fileName, slotCount);
        expectOffset(w, base(Field::rumbleParamsRecord), "rumble");
        writeSlots(w, rumble, slotCount);
        writeSlots(w, joystick, slotCount);
        writeSlots(w, trigger, slotCount);
        writeSlots(w, specialFeature, slotCount);
        expectOffset(w, base(Field::mapKeyRecord), "mapKey");
        writeSlots(w, mapKey, slotCount);
        expectOffset(w, base(Field::macroFun), "macroFun");
        writeSlots(w, macroFun, slotCount);
        expectOffset(w, base(Field::recordMacroFunRecord), "recordMacroFun");
        writeSlots(w, recordMacroFun, slotCount);
        writeSlots(w, xRumble, slotCount);
        expectOffset(w, base(Field::rgbConfig), "rgbConfig");
        writeSlots(w, rgbConfig, slotCount);
        expectOffset(w, base(Field::comboConfig), "comboConfig");
        writeSlots(w, comboConfig, slotCount);
    });
}

Decoded<PlinketProModel> PlinketProModel::fromBytes(QByteArrayView bytes)
{
    return decodeBlock<PlinketProModel>(bytes, size, [](ByteReader &r) {
        PlinketProModel m;
        m.flag = readU32s(r, slotCount);
        m.crcValue = r.u32();
        m.gamepadMode = r.u16();
        m.curSlot = r.u16();
        m.fileName = SubRecords::readNames(r, slotCount);
        m.rumble = readSlots<RumbleParamsRecord>(r, slotCount);
        m.joystick = readSlots<JoyParamsRecord>(r, slotCount);
        m.trigger = readSlots<TriggerParamsRecord>(r, slotCount);
        m.specialFeature = readSlots<JoyTriggerSpecialFeatureStruct>(r, slotCount);
        m.mapKey = readSlots<PlinketProMapKeyRecord>(r, slotCount);
        m.macroFun = readSlots<NewMacroFunRecord>(r, slotCount);
        m.recordMacroFun = readSlots<RecordMacroFunRecord>(r, slotCount);
        m.xRumble = readSlots<XInputRumbleParamsRecord>(r, slotCount);
        expectOffset(r, base(Field::rgbConfig), "rgbConfig");
        m.rgbConfig = readSlots<AW20144S_RGB_Config>(r, slotCount);
        m.comboConfig = readSlots<ComboConfig>(r, slotCount);
        expectOffset(r, size, "end");
        return m;
    });
}

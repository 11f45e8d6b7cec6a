#include "gamepad/PlinketProModel.h"

#include "gamepad/ConfigCodec.h"
#include "gamepad/FieldMajorBlock.h"

#include "device/ByteWriter.h"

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
    return FieldMajorBlock::fromSlots<PlinketProModel>(slotList, PlinketProSingleModel::zeroSlot());
}

std::optional<PlinketProSingleModel> PlinketProModel::slotModel(int index) const
{
    return FieldMajorBlock::slotAt(*this, index);
}

QList<PlinketProSingleModel> PlinketProModel::slotModels() const
{
    QList<PlinketProSingleModel> out;
    for (int i = 0; i < slotCount; ++i)
        if (auto s = slotModel(i))
            out.append(*s);
    return out;
}

Decoded<QByteArray> PlinketProModel::toBytes() const { return FieldMajorBlock::encode(*this); }

Decoded<PlinketProModel> PlinketProModel::fromBytes(QByteArrayView bytes)
{
    return FieldMajorBlock::decode<PlinketProModel>(bytes);
}

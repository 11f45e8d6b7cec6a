/*
 * Builds default and empty slots, and converts slots to and from JSON and the three-slot block.
 * Both conversions are driven by the field table in SGassinModel, so a layout change is made there
 * and not here. The file also turns slider fractions into range records and holds the one
 * configuration the pages share.
 */
#include "models/gassin/SGassinModel.h"

#include "gamepad/ConfigCodec.h"
#include "gamepad/FieldMajorBlock.h"

#include "device/JsonReader.h"

#include <cmath>

using namespace ConfigCodec;

SGassinSlotModel SGassinSlotModel::defaultModel()
{
    SGassinSlotModel s;
    SubRecords::fillShippedSubRecords(s, kValidTag);
    s.macroFun = SubRecords::macroFun(0);
    s.sixaxis = SixAxisParamsRecord{kValidTag, 0x4000, 1, 5, 40, 0};
    fillShippedThemes(s, kValidTag);
    return s;
}

SGassinSlotModel SGassinSlotModel::zeroSlot()
{
    SGassinSlotModel s;
    SubRecords::fillZeroSubRecords(s);
    s.macroFun = SubRecords::macroFun(0);
    return s;
}

// The slot's JSON form comes from the block's table: the keys are its
// field names.
QJsonObject SGassinSlotModel::toJson() const
{
    QJsonObject o = Wire::slotToJson<SGassinModel>(*this);
    // The field table has no entry for the macros, so they are added by hand here and read back by
    // hand under the same key in fromJson().
    o.insert("macros", macros);
    return o;
}

Decoded<SGassinSlotModel> SGassinSlotModel::fromJson(const QJsonObject &o, const QString &path)
{
    JsonReader f(o, path);
    SGassinSlotModel s;
    Wire::slotFromJson<SGassinModel>(f, s);
    s.macros = f.array("macros");
    return f.result(s);
}

SGassinModel SGassinModel::defaultModel()
{
    // Unlike the slot's own defaults, this starts from a zero slot and tags just rumble, joystick
    // and trigger as valid; all three slots are equal.
    SGassinSlotModel s = SGassinSlotModel::zeroSlot();
    s.rumble.flag = kValidTag;
    s.joystick.flag = kValidTag;
    s.trigger.flag = kValidTag;
    return fromSlots({s, s, s});
}

SGassinModel SGassinModel::fromSlots(const QList<SGassinSlotModel> &slotList)
{
    return FieldMajorBlock::fromSlots<SGassinModel>(slotList, SGassinSlotModel::zeroSlot());
}

std::optional<SGassinSlotModel> SGassinModel::slotModel(int index) const { return FieldMajorBlock::slotAt(*this, index); }

Decoded<QByteArray> SGassinModel::toBytes() const { return FieldMajorBlock::encode(*this); }

Decoded<SGassinModel> SGassinModel::fromBytes(QByteArrayView bytes) { return FieldMajorBlock::decode<SGassinModel>(bytes); }

namespace {
quint8 rangeByte(double v, double factor)
{
    // Written as a negation so that NaN also gives 0 instead of reaching the cast. With factor
    // 255, 0.5 becomes 127.5 and rounds to 128, while 1.7 is cut to 1.0 and gives 255.
    if (!(v > 0))
        return 0;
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

JoyParamsRecord joystickRangeBytes(double leftStart, double leftEnd, double rightStart, double rightEnd)
{
    // Full travel is 128 here, so 0.5 gives 64.
    return rangeRecord(leftStart, leftEnd, rightStart, rightEnd, 128);
}

SGassinConfigData &SGassinConfigData::shared()
{
    static SGassinConfigData data;
    return data;
}

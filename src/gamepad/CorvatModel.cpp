#include "gamepad/CorvatModel.h"

#include "gamepad/ConfigCodec.h"
#include "gamepad/FieldMajorBlock.h"

#include "device/ByteWriter.h"
#include "device/JsonReader.h"

using namespace ConfigCodec;

CorvatSlotModel CorvatSlotModel::defaultModel()
{
    CorvatSlotModel s;
    SubRecords::fillShippedSubRecords(s, kValidTag);
    s.sixaxis = SixAxisParamsRecord{0, 0x4000, 1, 5, 40, 0};
    fillShippedThemes(s, kValidTag);
    return s;
}

CorvatSlotModel CorvatSlotModel::zeroSlot()
{
    CorvatSlotModel s;
    SubRecords::fillZeroSubRecords(s);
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

Decoded<CorvatSlotModel> CorvatSlotModel::fromJson(const QJsonObject &o, const QString &path)
{
    JsonReader f(o, path);
    CorvatSlotModel s;
    SubRecords::readCommonJson(f, s);
    s.sixaxis = f.record<SixAxisParamsRecord>("sixaxis", SixAxisParamsRecord::fromJson);
    s.dynamic = f.record<DynamicTheme>("dynamic", DynamicTheme::fromJson);
    s.hotwheel = f.record<HotwheelTheme>("hotwheel", HotwheelTheme::fromJson);
    s.single = f.record<SingleTheme>("single", SingleTheme::fromJson);
    return f.result(s);
}

CorvatModel CorvatModel::emptyModel() { return fromSlots({}); }

CorvatModel CorvatModel::fromSlots(const QList<CorvatSlotModel> &slotList)
{
    return FieldMajorBlock::fromSlots<CorvatModel>(slotList, CorvatSlotModel::zeroSlot());
}

std::optional<CorvatSlotModel> CorvatModel::slotModel(int index) const { return FieldMajorBlock::slotAt(*this, index); }

Decoded<QByteArray> CorvatModel::toBytes() const { return FieldMajorBlock::encode(*this); }

Decoded<CorvatModel> CorvatModel::fromBytes(QByteArrayView bytes) { return FieldMajorBlock::decode<CorvatModel>(bytes); }

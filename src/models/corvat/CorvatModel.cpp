/*
 * Converts the configuration between slots, JSON and raw bytes by passing the field table declared
 * in CorvatModel to the shared Wire and FieldMajorBlock templates, so no offset is written here.
 * The slot factories supply the shipped defaults and the zero padding, and the singleton starts
 * from them.
 */
#include "models/corvat/CorvatModel.h"

#include "gamepad/ConfigCodec.h"
#include "gamepad/FieldMajorBlock.h"

#include "device/JsonReader.h"

using namespace ConfigCodec;

CorvatSlotModel CorvatSlotModel::defaultModel()
{
    CorvatSlotModel s;
    SubRecords::fillShippedSubRecords(s, kValidTag);
    // Set after the shared fill, so these values stand whatever that fill leaves in the record.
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

// The slot's JSON form comes from the block's table: the keys are its
// field names.
QJsonObject CorvatSlotModel::toJson() const { return Wire::slotToJson<CorvatModel>(*this); }

Decoded<CorvatSlotModel> CorvatSlotModel::fromJson(const QJsonObject &o, const QString &path)
{
    JsonReader f(o, path);
    CorvatSlotModel s;
    Wire::slotFromJson<CorvatModel>(f, s);
    return f.result(s);
}

// With no slots given, all three come from the padding slot.
CorvatModel CorvatModel::emptyModel() { return fromSlots({}); }

CorvatModel CorvatModel::fromSlots(const QList<CorvatSlotModel> &slotList)
{
    return FieldMajorBlock::fromSlots<CorvatModel>(slotList, CorvatSlotModel::zeroSlot());
}

std::optional<CorvatSlotModel> CorvatModel::slotModel(int index) const { return FieldMajorBlock::slotAt(*this, index); }

Decoded<QByteArray> CorvatModel::toBytes() const { return FieldMajorBlock::encode(*this); }

Decoded<CorvatModel> CorvatModel::fromBytes(QByteArrayView bytes) { return FieldMajorBlock::decode<CorvatModel>(bytes); }

CorvatConfigData &CorvatConfigData::shared()
{
    static CorvatConfigData data;
    return data;
}

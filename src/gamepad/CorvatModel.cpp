#include "gamepad/CorvatModel.h"

#include "gamepad/ConfigCodec.h"
#include "gamepad/FieldMajorBlock.h"

#include "device/ByteWriter.h"
#include "device/JsonReader.h"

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

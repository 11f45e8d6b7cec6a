#pragma once

#include "gamepad/ControllerSubRecords.h"
#include "gamepad/LightThemes.h"

#include "device/ByteReader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

// One Corvat profile slot as the pages edit it.
struct CorvatSlotModel {
    quint32 flag = 0;
    quint32 crcValue = 0;
    quint16 gamepadMode = 0;
    quint16 curSlot = 0;
    ConfigFileName fileName;
    RumbleParamsRecord rumble;
    JoyParamsRecord joystick;
    TriggerParamsRecord trigger;
    JoyTriggerSpecialFeatureStruct specialFeature;
    MapKeyRecord mapKey;
    RecordMacroFunRecord recordMacroFun;
    XInputRumbleParamsRecord xRumble;
    SixAxisParamsRecord sixaxis;
    DynamicTheme dynamic;
    HotwheelTheme hotwheel;
    SingleTheme single;

    // The default slot the pages show for an empty one.
    static CorvatSlotModel defaultModel();
    // A slot of zeros at full size (what pads a model of fewer slots).
    static CorvatSlotModel zeroSlot();

    // The enabled special features, in member order.
    QList<JoyTriggerSpecialFeature> enabledSpecialFeatures() const;

    // JSON with every field name as key; decoding needs every key.
    QJsonObject toJson() const;
    static Decoded<CorvatSlotModel> fromJson(const QJsonObject &o, const QString &path = {});
    friend bool operator==(const CorvatSlotModel &, const CorvatSlotModel &) = default;
};

// The Corvat configuration block: three slots, field-major, 1592 bytes.
//   flag 0 (4 x 3) | crcValue 12 | gamepadMode 16 | curSlot 18 |
//   fileName 20 (32) | rumble 116 (12) | joystick 152 (8) | trigger 176 (8) |
//   specialFeature 200 (8) | mapKey 224 (92) | recordMacroFun 500 (216) |
//   xRumble 1148 (8) | sixaxis 1172 (12) | dynamic 1208 (12) |
//   hotwheel 1244 (16) | single 1292 (100) | end 1592
struct CorvatModel {
    using Slot = CorvatSlotModel;
    static constexpr bool singlesFromFirstSlot = false;
    static constexpr bool slotNumberIsIndex = false;
    // Every field after the single values, in block order, with its base.
    template <typename F>
    static void forEachField(F &&f)
    {
        f(&CorvatModel::fileName, &CorvatSlotModel::fileName, 20);
        f(&CorvatModel::rumble, &CorvatSlotModel::rumble, 116);
        f(&CorvatModel::joystick, &CorvatSlotModel::joystick, 152);
        f(&CorvatModel::trigger, &CorvatSlotModel::trigger, 176);
        f(&CorvatModel::specialFeature, &CorvatSlotModel::specialFeature, 200);
        f(&CorvatModel::mapKey, &CorvatSlotModel::mapKey, 224);
        f(&CorvatModel::recordMacroFun, &CorvatSlotModel::recordMacroFun, 500);
        f(&CorvatModel::xRumble, &CorvatSlotModel::xRumble, 1148);
        f(&CorvatModel::sixaxis, &CorvatSlotModel::sixaxis, 1172);
        f(&CorvatModel::dynamic, &CorvatSlotModel::dynamic, 1208);
        f(&CorvatModel::hotwheel, &CorvatSlotModel::hotwheel, 1244);
        f(&CorvatModel::single, &CorvatSlotModel::single, 1292);
    }

    static constexpr int slotCount = 3;
    static constexpr qsizetype size = 1592;

    // Base offset of each field (slot s of a field lies at base + s * size).
    enum Offset : qsizetype {
        flagOffset = 0,
        crcValueOffset = 12,
        gamepadModeOffset = 16,
        curSlotOffset = 18,
        configFileNameOffset = 20,
        rumbleParamsRecordOffset = 116,
        joyParamsRecordOffset = 152,
        triggerParamsRecordOffset = 176,
        joyTriggerSpecialFeatureOffset = 200,
        mapKeyRecordOffset = 224,
        recordMacroFunRecordOffset = 500,
        xinputRumbleParamsRecordOffset = 1148,
        sixaxisOffset = 1172,
        dynamicOffset = 1208,
        hotwheelOffset = 1244,
        singleOffset = 1292,
    };

    QList<quint32> flag;
    quint32 crcValue = 0;
    quint16 gamepadMode = 0;
    quint16 curSlot = 0;
    QList<ConfigFileName> fileName;
    QList<RumbleParamsRecord> rumble;
    QList<JoyParamsRecord> joystick;
    QList<TriggerParamsRecord> trigger;
    QList<JoyTriggerSpecialFeatureStruct> specialFeature;
    QList<MapKeyRecord> mapKey;
    QList<RecordMacroFunRecord> recordMacroFun;
    QList<XInputRumbleParamsRecord> xRumble;
    QList<SixAxisParamsRecord> sixaxis;
    QList<DynamicTheme> dynamic;
    QList<HotwheelTheme> hotwheel;
    QList<SingleTheme> single;

    // Three zero slots (every record at its full size).
    static CorvatModel emptyModel();
    // The first three slots, padded with zero slots; the single values come
    // from the last slot kept.
    static CorvatModel fromSlots(const QList<CorvatSlotModel> &slotList);
    // Slot `index` carrying the model's single values; none outside 0..2.
    std::optional<CorvatSlotModel> slotModel(int index) const;

    // The 1592-byte block, or why it was refused (a field without exactly
    // three entries, an array of the wrong count, an over-long name).
    Decoded<QByteArray> toBytes() const;
    // The model of a block; shorter input is refused.
    static Decoded<CorvatModel> fromBytes(QByteArrayView bytes);
    friend bool operator==(const CorvatModel &, const CorvatModel &) = default;
};

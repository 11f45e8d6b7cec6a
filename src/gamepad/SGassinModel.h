#pragma once

#include "gamepad/ControllerSubRecords.h"
#include "gamepad/LightThemes.h"

#include "device/ByteReader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <optional>

// One SGassin profile slot as the pages edit it.
struct SGassinSlotModel {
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
    NewMacroFunRecord macroFun;
    RecordMacroFunRecord recordMacroFun;
    XInputRumbleParamsRecord xRumble;
    SixAxisParamsRecord sixaxis;
    DynamicTheme dynamic;
    HotwheelTheme hotwheel;
    SingleTheme single;
    // The macros that belong to this profile in the local cache, kept as
    // stored (the macro editor's records); never part of the block.
    QJsonArray macros;

    static SGassinSlotModel defaultModel();
    // A slot of zeros at full size (what pads a model of fewer slots).
    static SGassinSlotModel zeroSlot();

    QList<JoyTriggerSpecialFeature> enabledSpecialFeatures() const;

    QJsonObject toJson() const;
    static Decoded<SGassinSlotModel> fromJson(const QJsonObject &o, const QString &path = {});
    friend bool operator==(const SGassinSlotModel &, const SGassinSlotModel &) = default;
};

// The SGassin configuration block: three slots, field-major, 2768 bytes.
// The Corvat layout with the key macros (3 x 392 bytes) after mapKey.
struct SGassinModel {
    using Slot = SGassinSlotModel;
    static constexpr bool singlesFromFirstSlot = false;
    static constexpr bool slotNumberIsIndex = false;
    // Every field after the single values, in block order, with its base.
    template <typename F>
    static void forEachField(F &&f)
    {
        f(&SGassinModel::fileName, &SGassinSlotModel::fileName, 20);
        f(&SGassinModel::rumble, &SGassinSlotModel::rumble, 116);
        f(&SGassinModel::joystick, &SGassinSlotModel::joystick, 152);
        f(&SGassinModel::trigger, &SGassinSlotModel::trigger, 176);
        f(&SGassinModel::specialFeature, &SGassinSlotModel::specialFeature, 200);
        f(&SGassinModel::mapKey, &SGassinSlotModel::mapKey, 224);
        f(&SGassinModel::macroFun, &SGassinSlotModel::macroFun, 500);
        f(&SGassinModel::recordMacroFun, &SGassinSlotModel::recordMacroFun, 1676);
        f(&SGassinModel::xRumble, &SGassinSlotModel::xRumble, 2324);
        f(&SGassinModel::sixaxis, &SGassinSlotModel::sixaxis, 2348);
        f(&SGassinModel::dynamic, &SGassinSlotModel::dynamic, 2384);
        f(&SGassinModel::hotwheel, &SGassinSlotModel::hotwheel, 2420);
        f(&SGassinModel::single, &SGassinSlotModel::single, 2468);
    }

    static constexpr int slotCount = 3;
    static constexpr qsizetype size = 2768;

    enum Offset : qsizetype {
        flagOffset = 0,
        crcValueOffset = 12,
        gamepadModeOffset = 16,
        curSlotOffset = 18,
        fileNameOffset = 20,
        rumbleOffset = 116,
        joystickOffset = 152,
        triggerOffset = 176,
        specialFeatureOffset = 200,
        mapKeyOffset = 224,
        macroFunOffset = 500,
        recordMacroFunOffset = 1676,
        xRumbleOffset = 2324,
        sixaxisOffset = 2348,
        dynamicOffset = 2384,
        hotwheelOffset = 2420,
        singleOffset = 2468,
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
    QList<NewMacroFunRecord> macroFun;
    QList<RecordMacroFunRecord> recordMacroFun;
    QList<XInputRumbleParamsRecord> xRumble;
    QList<SixAxisParamsRecord> sixaxis;
    QList<DynamicTheme> dynamic;
    QList<HotwheelTheme> hotwheel;
    QList<SingleTheme> single;

    // The store's initial model: three slots of the three-slot defaults.
    static SGassinModel defaultModel();
    // The first three slots, padded with zero slots; the single values come
    // from the last slot kept; the slots' macros are dropped.
    static SGassinModel fromSlots(const QList<SGassinSlotModel> &slotList);
    std::optional<SGassinSlotModel> slotModel(int index) const;

    Decoded<QByteArray> toBytes() const;
    static Decoded<SGassinModel> fromBytes(QByteArrayView bytes);
    friend bool operator==(const SGassinModel &, const SGassinModel &) = default;
};

// Range sliders (fractions 0..1) to range records: each value v <= 0 gives
// 0, else min(v, 1) * factor rounded half away from zero (255 for
// triggers, 128 for sticks). The flag is the valid tag.
TriggerParamsRecord triggerRangeBytes(double leftStart, double leftEnd, double rightStart, double rightEnd);
JoyParamsRecord joystickRangeBytes(double leftStart, double leftEnd, double rightStart, double rightEnd);

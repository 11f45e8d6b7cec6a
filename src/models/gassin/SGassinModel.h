#pragma once

#include "gamepad/ControllerSubRecords.h"
#include "gamepad/EditedSlotOwner.h"
#include "gamepad/LightThemes.h"

#include "device/ByteReader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>

#include <optional>

// One SGassin profile slot as the pages edit it.
struct SGassinSlotModel : ControllerSlotBase {
    MapKeyRecord mapKey;
    NewMacroFunRecord macroFun;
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
    static constexpr int slotCount = 3;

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

    // The layout; the field names are the keys of the slots' JSON form.
    using M = SGassinModel;
    using S = SGassinSlotModel;
    static constexpr auto fields = std::tuple{
        Wire::list("flag", &M::flag, slotCount).at(0).of(&S::flag),
        Wire::field("crcValue", &M::crcValue).at(12).of(&S::crcValue),
        Wire::field("gamepadMode", &M::gamepadMode).at(16).of(&S::gamepadMode),
        Wire::field("curSlot", &M::curSlot).at(18).of(&S::curSlot),
        Wire::list("fileName", &M::fileName, slotCount).at(20).of(&S::fileName),
        Wire::list("rumble", &M::rumble, slotCount).at(116).of(&S::rumble),
        Wire::list("joystick", &M::joystick, slotCount).at(152).of(&S::joystick),
        Wire::list("trigger", &M::trigger, slotCount).at(176).of(&S::trigger),
        Wire::list("specialFeature", &M::specialFeature, slotCount).at(200).of(&S::specialFeature),
        Wire::list("mapKey", &M::mapKey, slotCount).at(224).of(&S::mapKey),
        Wire::list("macroFun", &M::macroFun, slotCount).at(500).of(&S::macroFun),
        Wire::list("recordMacroFun", &M::recordMacroFun, slotCount).at(1676).of(&S::recordMacroFun),
        Wire::list("xRumble", &M::xRumble, slotCount).at(2324).of(&S::xRumble),
        Wire::list("sixaxis", &M::sixaxis, slotCount).at(2348).of(&S::sixaxis),
        Wire::list("dynamic", &M::dynamic, slotCount).at(2384).of(&S::dynamic),
        Wire::list("hotwheel", &M::hotwheel, slotCount).at(2420).of(&S::hotwheel),
        Wire::list("single", &M::single, slotCount).at(2468).of(&S::single)};
    static constexpr qsizetype size = 2768;
    static_assert(Wire::checkLayout(fields, size));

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

// The SGassin's configuration in memory: the block last read from (or about
// to be written to) the controller and the slot being edited. Made with the
// defaults on first use and never reset. GUI thread.
struct SGassinConfigData {
    SGassinModel sgassinModel = SGassinModel::defaultModel();
    SGassinSlotModel currentSGassinConfig = SGassinSlotModel::defaultModel();
    // Whose slot it holds.
    EditedSlotOwner currentOwner;

    static SGassinConfigData &shared();
};

#pragma once

#include "gamepad/ControllerSubRecords.h"
#include "gamepad/EditedSlotOwner.h"
#include "gamepad/LightThemes.h"

#include "device/ByteReader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <optional>

// One Corvat profile slot as the pages edit it.
struct CorvatSlotModel : ControllerSlotBase {
    MapKeyRecord mapKey;
    SixAxisParamsRecord sixaxis;
    DynamicTheme dynamic;
    HotwheelTheme hotwheel;
    SingleTheme single;

    // The default slot the pages show for an empty one.
    static CorvatSlotModel defaultModel();
    // A slot of zeros at full size (what pads a model of fewer slots).
    static CorvatSlotModel zeroSlot();


    // JSON with every field name as key; decoding needs every key.
    QJsonObject toJson() const;
    static Decoded<CorvatSlotModel> fromJson(const QJsonObject &o, const QString &path = {});
    friend bool operator==(const CorvatSlotModel &, const CorvatSlotModel &) = default;
};

// The Corvat configuration block: three slots, field-major, 1592 bytes.
// Each field holds one entry per slot (slot s of a field lies at its offset
// + s x its entry size), except the three values the slots share.
struct CorvatModel {
    using Slot = CorvatSlotModel;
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
    QList<RecordMacroFunRecord> recordMacroFun;
    QList<XInputRumbleParamsRecord> xRumble;
    QList<SixAxisParamsRecord> sixaxis;
    QList<DynamicTheme> dynamic;
    QList<HotwheelTheme> hotwheel;
    QList<SingleTheme> single;

    // The layout; the field names are the keys of the slots' JSON form.
    using M = CorvatModel;
    using S = CorvatSlotModel;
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
        Wire::list("recordMacroFun", &M::recordMacroFun, slotCount).at(500).of(&S::recordMacroFun),
        Wire::list("xRumble", &M::xRumble, slotCount).at(1148).of(&S::xRumble),
        Wire::list("sixaxis", &M::sixaxis, slotCount).at(1172).of(&S::sixaxis),
        Wire::list("dynamic", &M::dynamic, slotCount).at(1208).of(&S::dynamic),
        Wire::list("hotwheel", &M::hotwheel, slotCount).at(1244).of(&S::hotwheel),
        Wire::list("single", &M::single, slotCount).at(1292).of(&S::single)};
    static constexpr qsizetype size = 1592;
    static_assert(Wire::checkLayout(fields, size));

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

// The Corvat's configuration in memory: the block last read from (or about
// to be written to) the controller and the slot being edited. Made with the
// defaults on first use and never reset. GUI thread.
struct CorvatConfigData {
    CorvatModel corvatConfig = CorvatModel::emptyModel();
    CorvatSlotModel currentCorvatConfig = CorvatSlotModel::defaultModel();
    // Whose slot it holds.
    EditedSlotOwner currentOwner;

    static CorvatConfigData &shared();
};

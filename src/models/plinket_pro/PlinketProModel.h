#pragma once

#include "gamepad/ControllerSubRecords.h"
#include "gamepad/EditedSlotOwner.h"
#include "models/plinket_pro/PlinketProRecords.h"

#include "device/ByteReader.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <memory>
#include <optional>

class GamepadDevice;

// The PlinketPro's button mapping: a tag and 24 key words (100 bytes), two
// more than the other controllers' mapping.
using PlinketProMapKeyRecord = MapKeyRecordOf<24>;
static_assert(PlinketProMapKeyRecord::size == 100);

// One PlinketPro profile slot as the pages edit it.
struct PlinketProSingleModel : ControllerSlotBase {
    PlinketProMapKeyRecord mapKey;
    NewMacroFunRecord macroFun;
    AW20144S_RGB_Config rgbConfig;
    ComboConfig comboConfig;

    // The default slot.
    static PlinketProSingleModel defaultModel();
    // A zero slot at full size (what pads a model of fewer slots).
    static PlinketProSingleModel zeroSlot();
    friend bool operator==(const PlinketProSingleModel &, const PlinketProSingleModel &) = default;
};

// The PlinketPro configuration block: two slots, field-major, 2664 bytes.
// Each field holds one entry per slot, except the three values the slots
// share (stored once, with slot 0's).
struct PlinketProModel {
    using Slot = PlinketProSingleModel;
    static constexpr bool singlesFromFirstSlot = true;
    static constexpr bool slotNumberIsIndex = true;
    static constexpr int slotCount = 2;

    QList<quint32> flag;
    quint32 crcValue = 0;
    quint16 gamepadMode = 0;
    quint16 curSlot = 0;
    QList<ConfigFileName> fileName;
    QList<RumbleParamsRecord> rumble;
    QList<JoyParamsRecord> joystick;
    QList<TriggerParamsRecord> trigger;
    QList<JoyTriggerSpecialFeatureStruct> specialFeature;
    QList<PlinketProMapKeyRecord> mapKey;
    QList<NewMacroFunRecord> macroFun;
    QList<RecordMacroFunRecord> recordMacroFun;
    QList<XInputRumbleParamsRecord> xRumble;
    QList<AW20144S_RGB_Config> rgbConfig;
    QList<ComboConfig> comboConfig;

    // The layout, in the order of the reader's field selector below.
    using M = PlinketProModel;
    using S = PlinketProSingleModel;
    static constexpr auto fields = std::tuple{
        Wire::list("flag", &M::flag, slotCount).at(0).of(&S::flag),
        Wire::field("crcValue", &M::crcValue).at(8).of(&S::crcValue),
        Wire::field("gamepadMode", &M::gamepadMode).at(12).of(&S::gamepadMode),
        Wire::field("curSlot", &M::curSlot).at(14).of(&S::curSlot),
        Wire::list("fileName", &M::fileName, slotCount).at(16).of(&S::fileName),
        Wire::list("rumble", &M::rumble, slotCount).at(80).of(&S::rumble),
        Wire::list("joystick", &M::joystick, slotCount).at(104).of(&S::joystick),
        Wire::list("trigger", &M::trigger, slotCount).at(120).of(&S::trigger),
        Wire::list("specialFeature", &M::specialFeature, slotCount).at(136).of(&S::specialFeature),
        Wire::list("mapKey", &M::mapKey, slotCount).at(152).of(&S::mapKey),
        Wire::list("macroFun", &M::macroFun, slotCount).at(352).of(&S::macroFun),
        Wire::list("recordMacroFun", &M::recordMacroFun, slotCount).at(1136).of(&S::recordMacroFun),
        Wire::list("xRumble", &M::xRumble, slotCount).at(1568).of(&S::xRumble),
        Wire::list("rgbConfig", &M::rgbConfig, slotCount).at(1584).of(&S::rgbConfig),
        Wire::list("comboConfig", &M::comboConfig, slotCount).at(2336).of(&S::comboConfig)};
    static constexpr qsizetype size = 2664;
    static_assert(Wire::checkLayout(fields, size));

    // The reader's field selector, in table order.
    enum class Field {
        flag,
        crcValue,
        gamepadMode,
        curSlot,
        configFileName,
        rumbleParamsRecord,
        joyParamsRecord,
        triggerParamsRecord,
        joyTriggerSpecialFeature,
        mapKeyRecord,
        macroFun,
        recordMacroFunRecord,
        xinputRumbleParamsRecord,
        rgbConfig,
        comboConfig,
        all,
    };
    static_assert(int(Field::all) == int(std::tuple_size_v<decltype(fields)>));
    // Offset and per-slot size of a field (`all`: the end, the size).
    static qsizetype base(Field field);
    static qsizetype fieldSize(Field field);
    // Where slot `slot` of `field` starts; none for a slot outside 0..1.
    static std::optional<qsizetype> offset(Field field, int slot);

    static PlinketProModel defaultModel();
    // The first two slots, padded with zero slots; the single values come
    // from the first slot kept.
    static PlinketProModel fromSlots(const QList<PlinketProSingleModel> &slotList);
    // Slot `index` with curSlot = index; none outside 0..1.
    std::optional<PlinketProSingleModel> slotModel(int index) const;
    // The slots that exist (0, 1 or 2 of them).
    QList<PlinketProSingleModel> slotModels() const;

    Decoded<QByteArray> toBytes() const;
    static Decoded<PlinketProModel> fromBytes(QByteArrayView bytes);
    friend bool operator==(const PlinketProModel &, const PlinketProModel &) = default;
};

// The PlinketPro's configuration in memory: the block last read from (or
// about to be written to) the controller and the slot being edited. Made
// with the defaults on first use and never reset. GUI thread.
//
// The slot record the tabs edit holds the first slot of one stick: the one
// whose page read it last (take()). A write whose turn or answer comes
// later works on its own stick's record (recordOf()): while another stick's
// page holds the edited record, the first stick's is kept aside, where its
// writes still waiting take their values from and put theirs back, and the
// page shown is left alone. A stick's record kept aside goes when its page
// reads it again, or when the stick has gone.
struct PlinketProConfigData {
    PlinketProModel plinketProConfig = PlinketProModel::defaultModel();
    PlinketProSingleModel currentPlinketProConfig = PlinketProSingleModel::defaultModel();

    // currentPlinketProConfig now holds `device`'s first slot, just read.
    void take(const std::shared_ptr<GamepadDevice> &device);
    // The record a write made on `device` works on: the edited one while it
    // holds that stick's slot (or holds no stick's: nobody edits it), else
    // that stick's record kept aside. No device: the edited one.
    PlinketProSingleModel &recordOf(const std::shared_ptr<GamepadDevice> &device);
    // Whether the edited record is `device`'s (the page shown edits it).
    bool holds(const std::shared_ptr<GamepadDevice> &device) const;
    // The same as the shared pages ask it (the stick's first slot).
    EditedSlotOwner &owner() { return m_owner; }

    static PlinketProConfigData &shared();

private:
    struct Aside {
        std::weak_ptr<GamepadDevice> device;
        PlinketProSingleModel record;
    };
    bool m_taken = false;
    std::weak_ptr<GamepadDevice> m_holder;
    EditedSlotOwner m_owner;
    QList<Aside> m_aside;
};

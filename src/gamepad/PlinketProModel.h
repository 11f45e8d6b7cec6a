#pragma once

#include "gamepad/ControllerSubRecords.h"
#include "gamepad/PlinketProRecords.h"

#include "device/ByteReader.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

// The PlinketPro's button mapping: a tag and 24 key words (100 bytes), two
// more than the other controllers' mapping.
struct PlinketProMapKeyRecord {
    static constexpr int keyCount = 24;
    static constexpr qsizetype size = 4 + 4 * keyCount;
    quint32 flag = 0;
    std::array<quint32, keyCount> key{};

    void write(ByteWriter &w) const;
    static PlinketProMapKeyRecord read(ByteReader &r);
    friend bool operator==(const PlinketProMapKeyRecord &, const PlinketProMapKeyRecord &) = default;
};

// One PlinketPro profile slot as the pages edit it.
struct PlinketProSingleModel {
    quint32 flag = 0;
    quint32 crcValue = 0;
    quint16 gamepadMode = 0;
    quint16 curSlot = 0;
    ConfigFileName fileName;
    RumbleParamsRecord rumble;
    JoyParamsRecord joystick;
    TriggerParamsRecord trigger;
    JoyTriggerSpecialFeatureStruct specialFeature;
    PlinketProMapKeyRecord mapKey;
    NewMacroFunRecord macroFun;
    RecordMacroFunRecord recordMacroFun;
    XInputRumbleParamsRecord xRumble;
    AW20144S_RGB_Config rgbConfig;
    ComboConfig comboConfig;

    // The default slot.
    static PlinketProSingleModel defaultModel();
    // A zero slot at full size (what pads a model of fewer slots).
    static PlinketProSingleModel zeroSlot();
    QList<JoyTriggerSpecialFeature> enabledSpecialFeatures() const;
    friend bool operator==(const PlinketProSingleModel &, const PlinketProSingleModel &) = default;
};

// The PlinketPro configuration block: two slots, field-major, 2664 bytes.
//   flag 0 (4 x 2) | crcValue 8 | gamepadMode 12 | curSlot 14 |
//   configFileName 16 (32) | rumble 80 (12) | joystick 104 (8) |
//   trigger 120 (8) | specialFeature 136 (8) | mapKey 152 (100) |
//   macroFun 352 (392) | recordMacroFun 1136 (216) | xRumble 1568 (8) |
//   rgbConfig 1584 (376) | comboConfig 2336 (164) | end 2664
struct PlinketProModel {
    using Slot = PlinketProSingleModel;
    static constexpr bool singlesFromFirstSlot = true;
    static constexpr bool slotNumberIsIndex = true;
    // Every field after the single values, in block order, with its base.
    template <typename F>
    static void forEachField(F &&f)
    {
        f(&PlinketProModel::fileName, &PlinketProSingleModel::fileName, 16);
        f(&PlinketProModel::rumble, &PlinketProSingleModel::rumble, 80);
        f(&PlinketProModel::joystick, &PlinketProSingleModel::joystick, 104);
        f(&PlinketProModel::trigger, &PlinketProSingleModel::trigger, 120);
        f(&PlinketProModel::specialFeature, &PlinketProSingleModel::specialFeature, 136);
        f(&PlinketProModel::mapKey, &PlinketProSingleModel::mapKey, 152);
        f(&PlinketProModel::macroFun, &PlinketProSingleModel::macroFun, 352);
        f(&PlinketProModel::recordMacroFun, &PlinketProSingleModel::recordMacroFun, 1136);
        f(&PlinketProModel::xRumble, &PlinketProSingleModel::xRumble, 1568);
        f(&PlinketProModel::rgbConfig, &PlinketProSingleModel::rgbConfig, 1584);
        f(&PlinketProModel::comboConfig, &PlinketProSingleModel::comboConfig, 2336);
    }

    static constexpr int slotCount = 2;
    static constexpr qsizetype size = 2664;

    // The reader's field selector, in block order.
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
    // Base offset and per-slot size of a field (`all`: the end, the size).
    static qsizetype base(Field field);
    static qsizetype fieldSize(Field field);
    // Where slot `slot` of `field` starts; none for a slot outside 0..1.
    static std::optional<qsizetype> offset(Field field, int slot);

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

#pragma once

#include "device/ByteReader.h"
#include "device/GamepadSlotConfig.h"
#include "device/WireRecord.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

// The three-slot configuration block (2348 bytes) of the controllers whose
// profile pages edit all slots at once. Laid out field by field across the
// slots (each field one entry per slot), little-endian; the table below is
// the layout. The recorded-macro directory of slot s starts at
// recordMacroFunOffset + 216 x s. The record has no JSON form; its slots'
// JSON form (GamepadSlotConfig) is keyed by its field names.
struct CustomConfigRecord {
    static constexpr int slotCount = 3;
    template <typename T>
    using PerSlot = std::array<T, slotCount>;

    PerSlot<quint32> flag{};
    quint32 crcValue = 0;
    quint16 gamepadMode = 0;
    quint16 curSlot = 0;
    PerSlot<ConfigFileName> fileName{};
    PerSlot<RumbleParamsRecord> rumble{};
    PerSlot<JoyParamsRecord> joystick{};
    PerSlot<TriggerParamsRecord> trigger{};
    PerSlot<JoyTriggerSpecialFeatureStruct> specialFeature{};
    PerSlot<MapKeyRecord> mapKey{};
    PerSlot<NewMacroFunRecord> macroFun{};
    PerSlot<RecordMacroFunRecord> recordMacroFun{};
    PerSlot<XInputRumbleParamsRecord> xRumble{};

    using S = GamepadSlotConfig;
    using C = CustomConfigRecord;
    static constexpr auto fields = std::tuple{
        Wire::field("flag", &C::flag).at(0).of(&S::flag),
        Wire::field("crcValue", &C::crcValue).at(12).of(&S::crcValue),
        Wire::field("gamepadMode", &C::gamepadMode).at(16).of(&S::gamepadMode),
        Wire::field("curSlot", &C::curSlot).at(18).of(&S::curSlot),
        Wire::field("fileName", &C::fileName).at(20).of(&S::fileName),
        Wire::field("rumble", &C::rumble).at(116).of(&S::rumble),
        Wire::field("joystick", &C::joystick).at(152).of(&S::joystick),
        Wire::field("trigger", &C::trigger).at(176).of(&S::trigger),
        Wire::field("specialFeature", &C::specialFeature).at(200).of(&S::specialFeature),
        Wire::field("mapKey", &C::mapKey).at(224).of(&S::mapKey),
        Wire::field("macroFun", &C::macroFun).at(500).of(&S::macroFun),
        Wire::field("recordMacroFun", &C::recordMacroFun).at(1676).of(&S::recordMacroFun),
        Wire::field("xRumble", &C::xRumble).at(2324).of(&S::xRumble)};
    static constexpr qsizetype size = 2348;
    static_assert(Wire::checkLayout(fields, size));
    static constexpr qsizetype recordMacroFunOffset = Wire::offsetOf(fields, "recordMacroFun");

    // The starting value of every three-slot record; the key arrays are the
    // default ones of `platform`.
    static CustomConfigRecord defaultRecord(GamepadMode platform);
    // The same for GamepadManager::shared().currentPlatform.
    static CustomConfigRecord defaultRecord();

    // The first three slots of `slotList` (further ones are ignored); missing
    // slots are all-zero fillers (flag 0). crcValue, gamepadMode and curSlot
    // come from the first slot (0 with none).
    static CustomConfigRecord fromSlots(const QList<GamepadSlotConfig> &slotList);

    // Slot `index` (0-2) as a slot record with curSlot = index; nothing (and
    // the log line "Invalid slot number") for any other index.
    std::optional<GamepadSlotConfig> slotConfig(int index) const;

    // Always exactly 2348 bytes; fromBytes() reads the first 2348 bytes, an
    // error for fewer.
    TALLOWIN_WIRE_RECORD(CustomConfigRecord)
    TALLOWIN_WIRE_DECODE(CustomConfigRecord)
};

#pragma once

#include "device/ByteReader.h"
#include "device/GamepadSlotConfig.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

// The three-slot configuration block (2348 bytes) of the controllers whose
// profile pages edit all slots at once. Laid out field by field across the
// slots, little-endian:
//
//   0 flag 3 x u32 | 12 crcValue u32 | 16 gamepadMode u16 | 18 curSlot u16 |
//   20 fileName 3 x 32 | 116 rumble 3 x 12 | 152 joystick 3 x 8 |
//   176 trigger 3 x 8 | 200 specialFeature 3 x 8 | 224 mapKey 3 x 92 |
//   500 macroFun 3 x 392 | 1676 recordMacroFun 3 x 216 | 2324 xRumble 3 x 8
//
// The recorded-macro directory of slot s starts at 1676 + 216 x s. The
// record has no JSON form.
struct CustomConfigRecord {
    static constexpr qsizetype size = 2348;
    static constexpr int slotCount = 3;
    static constexpr qsizetype recordMacroFunOffset = 1676;

    std::array<quint32, slotCount> flag{};
    quint32 crcValue = 0;
    quint16 gamepadMode = 0;
    quint16 curSlot = 0;
    std::array<ConfigFileName, slotCount> fileName{};
    std::array<RumbleParamsRecord, slotCount> rumble{};
    std::array<JoyParamsRecord, slotCount> joystick{};
    std::array<TriggerParamsRecord, slotCount> trigger{};
    std::array<JoyTriggerSpecialFeatureStruct, slotCount> specialFeature{};
    std::array<MapKeyRecord, slotCount> mapKey{};
    std::array<NewMacroFunRecord, slotCount> macroFun{};
    std::array<RecordMacroFunRecord, slotCount> recordMacroFun{};
    std::array<XInputRumbleParamsRecord, slotCount> xRumble{};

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

    // Always exactly 2348 bytes.
    QByteArray toBytes() const;
    void write(ByteWriter &w) const;
    static CustomConfigRecord read(ByteReader &r);
    // Reads the first 2348 bytes; an error for fewer.
    static Decoded<CustomConfigRecord> fromBytes(QByteArrayView bytes);

    friend bool operator==(const CustomConfigRecord &, const CustomConfigRecord &) = default;
};

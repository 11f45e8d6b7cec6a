/*
 * Builds a CustomConfigRecord with defaults or from slot configurations, and reads single slots
 * back out. Wire copies the fields in both directions; this code handles the empty list, the index
 * range and the slot number.
 */
#include "device/CustomConfigRecord.h"

#include "device/GamepadManager.h"

#include "platform/Logging.h"

CustomConfigRecord CustomConfigRecord::defaultRecord(GamepadMode platform)
{
    CustomConfigRecord c;
    // Worked out once, as every slot starts with the same key map.
    const auto keys = GamepadSlotConfig::defaultKeyMap(platform);
    for (int s = 0; s < slotCount; ++s) {
        c.rumble[s] = {0, {1.0f, 1.0f}};
        c.joystick[s] = {recordTag, {ActionRange{17, 128}, ActionRange{17, 128}}};
        c.trigger[s] = {recordTag, {ActionRange{77, 77}, ActionRange{77, 255}}};
        c.specialFeature[s] = {recordTag, 0};
        c.mapKey[s] = {recordTag, keys};
        c.macroFun[s].flag = recordTag;
        c.recordMacroFun[s] = RecordMacroFunRecord::defaultRecord();
        c.xRumble[s] = {recordTag, {}};
    }
    return c;
}

CustomConfigRecord CustomConfigRecord::defaultRecord()
{
    // Uses the platform current at the call; a later change does not alter the record.
    return defaultRecord(GamepadManager::shared().currentPlatform);
}

CustomConfigRecord CustomConfigRecord::fromSlots(const QList<GamepadSlotConfig> &slotList)
{
    CustomConfigRecord c;
    const GamepadSlotConfig filler{};
    // first() needs a non-empty list, so the default-built filler stands in for it.
    Wire::fillFromSlots(c, slotList, filler, slotList.isEmpty() ? filler : slotList.first(), slotCount);
    return c;
}

std::optional<GamepadSlotConfig> CustomConfigRecord::slotConfig(int index) const
{
    if (index < 0 || index >= slotCount) {
        debugLog() << "Invalid slot number";
        return std::nullopt;
    }
    GamepadSlotConfig s;
    Wire::slotFrom(*this, index, s);
    // Set after slotFrom(), so the index asked for wins.
    s.curSlot = quint16(index);
    return s;
}

#include "device/CustomConfigRecord.h"

#include "device/GamepadManager.h"
#include "device/WireRecord.h"

#include "platform/Logging.h"

namespace {

// Writes / reads one block: the three slotList' entries of one field in turn.
template <typename T>
void writeBlock(ByteWriter &w, const std::array<T, CustomConfigRecord::slotCount> &entries)
{
    for (const T &entry : entries)
        entry.write(w);
}

template <typename T>
void readBlock(ByteReader &r, std::array<T, CustomConfigRecord::slotCount> &entries)
{
    for (T &entry : entries)
        entry = T::read(r);
}

} // namespace

CustomConfigRecord CustomConfigRecord::defaultRecord(GamepadMode platform)
{
    CustomConfigRecord c;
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
    return defaultRecord(GamepadManager::shared().currentPlatform);
}

CustomConfigRecord CustomConfigRecord::fromSlots(const QList<GamepadSlotConfig> &slotList)
{
    CustomConfigRecord c = defaultRecord();
    const GamepadSlotConfig filler{};
    for (int s = 0; s < slotCount; ++s) {
        const GamepadSlotConfig &slot = s < slotList.size() ? slotList.at(s) : filler;
        c.flag[s] = slot.flag;
        c.fileName[s] = slot.fileName;
        c.rumble[s] = slot.rumble;
        c.joystick[s] = slot.joystick;
        c.trigger[s] = slot.trigger;
        c.specialFeature[s] = slot.specialFeature;
        c.mapKey[s] = slot.mapKey;
        c.macroFun[s] = slot.macroFun;
        c.recordMacroFun[s] = slot.recordMacroFun;
        c.xRumble[s] = slot.xRumble;
    }
    const GamepadSlotConfig &first = slotList.isEmpty() ? filler : slotList.first();
    c.crcValue = first.crcValue;
    c.gamepadMode = first.gamepadMode;
    c.curSlot = first.curSlot;
    return c;
}

std::optional<GamepadSlotConfig> CustomConfigRecord::slotConfig(int index) const
{
    if (index < 0 || index >= slotCount) {
        debugLog() << "Invalid slot number";
        return std::nullopt;
    }
    GamepadSlotConfig s;
    s.flag = flag[index];
    s.crcValue = crcValue;
    s.gamepadMode = gamepadMode;
    s.curSlot = quint16(index);
    s.fileName = fileName[index];
    s.rumble = rumble[index];
    s.joystick = joystick[index];
    s.trigger = trigger[index];
    s.specialFeature = specialFeature[index];
    s.mapKey = mapKey[index];
    s.macroFun = macroFun[index];
    s.recordMacroFun = recordMacroFun[index];
    s.xRumble = xRumble[index];
    return s;
}

QByteArray CustomConfigRecord::toBytes() const { return encodeRecord(*this); }

void CustomConfigRecord::write(ByteWriter &w) const
{
    for (quint32 f : flag)
        w.u32(f);
    w.u32(crcValue);
    w.u16(gamepadMode);
    w.u16(curSlot);
    writeBlock(w, fileName);
    writeBlock(w, rumble);
    writeBlock(w, joystick);
    writeBlock(w, trigger);
    writeBlock(w, specialFeature);
    writeBlock(w, mapKey);
    writeBlock(w, macroFun);
    writeBlock(w, recordMacroFun);
    writeBlock(w, xRumble);
}

CustomConfigRecord CustomConfigRecord::read(ByteReader &r)
{
    CustomConfigRecord c;
    for (quint32 &f : c.flag)
        f = r.u32();
    c.crcValue = r.u32();
    c.gamepadMode = r.u16();
    c.curSlot = r.u16();
    readBlock(r, c.fileName);
    readBlock(r, c.rumble);
    readBlock(r, c.joystick);
    readBlock(r, c.trigger);
    readBlock(r, c.specialFeature);
    readBlock(r, c.mapKey);
    readBlock(r, c.macroFun);
    readBlock(r, c.recordMacroFun);
    readBlock(r, c.xRumble);
    return c;
}

Decoded<CustomConfigRecord> CustomConfigRecord::fromBytes(QByteArrayView bytes)
{
    return decodeRecord<CustomConfigRecord>(bytes);
}

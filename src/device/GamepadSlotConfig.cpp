#include "device/GamepadSlotConfig.h"

#include "device/GamepadManager.h"
#include "device/GlobalTool.h"
#include "device/JsonReader.h"
#include "device/WireRecord.h"

#include <QJsonArray>

namespace {

template <typename T, std::size_t N, typename WriteOne>
void writeEach(ByteWriter &w, const std::array<T, N> &items, WriteOne writeOne)
{
    for (const T &item : items)
        writeOne(w, item);
}

template <typename T, std::size_t N>
QJsonArray jsonRecords(const std::array<T, N> &items)
{
    QJsonArray out;
    for (const T &item : items)
        out.append(item.toJson());
    return out;
}

} // namespace

// The byte forms of every sub-record come from its write()/read().
#define TALLOWIN_BYTE_FORMS(R)                                                    \
    QByteArray R::toBytes() const { return encodeRecord(*this); }                 \
    Decoded<R> R::fromBytes(QByteArrayView bytes) { return decodeRecord<R>(bytes); }

TALLOWIN_BYTE_FORMS(ConfigFileName)
TALLOWIN_BYTE_FORMS(RumbleParamsRecord)
TALLOWIN_BYTE_FORMS(ActionRange)
TALLOWIN_BYTE_FORMS(RangeParamsRecord)
TALLOWIN_BYTE_FORMS(JoyTriggerSpecialFeatureStruct)
TALLOWIN_BYTE_FORMS(MapKeyRecord)
TALLOWIN_BYTE_FORMS(NewMacroKeyRecord)
TALLOWIN_BYTE_FORMS(NewMacroFunRecord)
#undef TALLOWIN_BYTE_FORMS

// ---- ConfigFileName ----

QString ConfigFileName::text() const { return GlobalTool::stringFromUTF16BEBytes(name); }

ConfigFileName ConfigFileName::fromText(const QString &text)
{
    return ConfigFileName{GlobalTool::utf16BigEndianField(text, size)};
}

void ConfigFileName::write(ByteWriter &w) const { w.fixedBytes(name, size); }

ConfigFileName ConfigFileName::read(ByteReader &r) { return ConfigFileName{r.bytes(size)}; }

QJsonObject ConfigFileName::toJson() const { return {{QStringLiteral("name"), jsonByteArray(name)}}; }

Decoded<ConfigFileName> ConfigFileName::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    ConfigFileName f;
    f.name = j.bytes("name");
    // A name longer than its field is refused here, not cut when written.
    if (f.name.size() > size)
        j.fail(QStringLiteral("%1/name holds %2 bytes; the field has %3").arg(path).arg(f.name.size()).arg(size));
    return j.result(f);
}

// ---- RumbleParamsRecord ----

void RumbleParamsRecord::write(ByteWriter &w) const
{
    w.u32(flag);
    writeEach(w, zoomOut, [](ByteWriter &out, float v) { out.f32(v); });
}

RumbleParamsRecord RumbleParamsRecord::read(ByteReader &r)
{
    RumbleParamsRecord p;
    p.flag = r.u32();
    for (float &v : p.zoomOut)
        v = r.f32();
    return p;
}

QJsonObject RumbleParamsRecord::toJson() const
{
    return {{QStringLiteral("flag"), double(flag)}, {QStringLiteral("zoomOut"), jsonNumberArray(zoomOut)}};
}

Decoded<RumbleParamsRecord> RumbleParamsRecord::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    RumbleParamsRecord p;
    p.flag = j.u32("flag");
    p.zoomOut = j.floatArray<2>("zoomOut");
    return j.result(p);
}

// ---- ActionRange ----

void ActionRange::write(ByteWriter &w) const
{
    w.u8(startValue);
    w.u8(endValue);
}

ActionRange ActionRange::read(ByteReader &r)
{
    ActionRange a;
    a.startValue = r.u8();
    a.endValue = r.u8();
    return a;
}

QJsonObject ActionRange::toJson() const
{
    return {{QStringLiteral("startValue"), startValue}, {QStringLiteral("endValue"), endValue}};
}

Decoded<ActionRange> ActionRange::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    ActionRange a;
    a.startValue = j.u8("startValue");
    a.endValue = j.u8("endValue");
    return j.result(a);
}

// ---- RangeParamsRecord (sticks, triggers, XInput vibration) ----

void RangeParamsRecord::write(ByteWriter &w) const
{
    w.u32(flag);
    writeEach(w, range, [](ByteWriter &out, const ActionRange &a) { a.write(out); });
}

RangeParamsRecord RangeParamsRecord::read(ByteReader &r)
{
    RangeParamsRecord p;
    p.flag = r.u32();
    for (ActionRange &a : p.range)
        a = ActionRange::read(r);
    return p;
}

QJsonObject RangeParamsRecord::toJson() const
{
    return {{QStringLiteral("flag"), double(flag)}, {QStringLiteral("range"), jsonRecords(range)}};
}

Decoded<RangeParamsRecord> RangeParamsRecord::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    RangeParamsRecord p;
    p.flag = j.u32("flag");
    p.range = j.recordArray<ActionRange, 2>("range", ActionRange::fromJson);
    return j.result(p);
}

// ---- JoyTriggerSpecialFeatureStruct ----

void JoyTriggerSpecialFeatureStruct::write(ByteWriter &w) const
{
    w.u32(flag);
    w.u32(feature);
}

JoyTriggerSpecialFeatureStruct JoyTriggerSpecialFeatureStruct::read(ByteReader &r)
{
    JoyTriggerSpecialFeatureStruct s;
    s.flag = r.u32();
    s.feature = r.u32();
    return s;
}

QJsonObject JoyTriggerSpecialFeatureStruct::toJson() const
{
    return {{QStringLiteral("flag"), double(flag)}, {QStringLiteral("feature"), double(feature)}};
}

Decoded<JoyTriggerSpecialFeatureStruct> JoyTriggerSpecialFeatureStruct::fromJson(const QJsonObject &object,
                                                                                 const QString &path)
{
    JsonReader j(object, path);
    JoyTriggerSpecialFeatureStruct s;
    s.flag = j.u32("flag");
    s.feature = j.u32("feature");
    return j.result(s);
}

// ---- MapKeyRecord ----

void MapKeyRecord::write(ByteWriter &w) const
{
    w.u32(flag);
    writeEach(w, key, [](ByteWriter &out, quint32 v) { out.u32(v); });
}

MapKeyRecord MapKeyRecord::read(ByteReader &r)
{
    MapKeyRecord m;
    m.flag = r.u32();
    for (quint32 &k : m.key)
        k = r.u32();
    return m;
}

QJsonObject MapKeyRecord::toJson() const
{
    return {{QStringLiteral("flag"), double(flag)}, {QStringLiteral("key"), jsonNumberArray(key)}};
}

Decoded<MapKeyRecord> MapKeyRecord::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    MapKeyRecord m;
    m.flag = j.u32("flag");
    m.key = j.unsignedArray<quint32, keyCount>("key", 0xFFFFFFFFu);
    return j.result(m);
}

// ---- NewMacroKeyRecord ----

void NewMacroKeyRecord::write(ByteWriter &w) const
{
    w.u32(keyMap);
    writeEach(w, intervalTimeIndex, [](ByteWriter &out, quint16 v) { out.u16(v); });
    writeEach(w, keyIndex, [](ByteWriter &out, quint16 v) { out.u16(v); });
    writeEach(w, digitalJoy, [](ByteWriter &out, quint8 v) { out.u8(v); });
    w.u8(maxIndex);
    w.u8(placehold);
}

NewMacroKeyRecord NewMacroKeyRecord::read(ByteReader &r)
{
    NewMacroKeyRecord m;
    m.keyMap = r.u32();
    for (quint16 &v : m.intervalTimeIndex)
        v = r.u16();
    for (quint16 &v : m.keyIndex)
        v = r.u16();
    for (quint8 &v : m.digitalJoy)
        v = r.u8();
    m.maxIndex = r.u8();
    m.placehold = r.u8();
    return m;
}

QJsonObject NewMacroKeyRecord::toJson() const
{
    return {{QStringLiteral("keyMap"), double(keyMap)},
            {QStringLiteral("intervalTimeIndex"), jsonNumberArray(intervalTimeIndex)},
            {QStringLiteral("keyIndex"), jsonNumberArray(keyIndex)},
            {QStringLiteral("digitalJoy"), jsonNumberArray(digitalJoy)},
            {QStringLiteral("maxIndex"), maxIndex},
            {QStringLiteral("placehold"), placehold}};
}

Decoded<NewMacroKeyRecord> NewMacroKeyRecord::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    NewMacroKeyRecord m;
    m.keyMap = j.u32("keyMap");
    m.intervalTimeIndex = j.unsignedArray<quint16, stepCount>("intervalTimeIndex", 0xFFFF);
    m.keyIndex = j.unsignedArray<quint16, stepCount>("keyIndex", 0xFFFF);
    m.digitalJoy = j.unsignedArray<quint8, stepCount>("digitalJoy", 0xFF);
    m.maxIndex = j.u8("maxIndex");
    m.placehold = j.u8("placehold");
    return j.result(m);
}

// ---- NewMacroFunRecord ----

void NewMacroFunRecord::write(ByteWriter &w) const
{
    w.u32(flag);
    w.u8(totalCnt);
    w.u8(placehold1);
    w.u8(placehold2);
    w.u8(placehold3);
    writeEach(w, record, [](ByteWriter &out, const NewMacroKeyRecord &m) { m.write(out); });
}

NewMacroFunRecord NewMacroFunRecord::read(ByteReader &r)
{
    NewMacroFunRecord f;
    f.flag = r.u32();
    f.totalCnt = r.u8();
    f.placehold1 = r.u8();
    f.placehold2 = r.u8();
    f.placehold3 = r.u8();
    for (NewMacroKeyRecord &m : f.record)
        m = NewMacroKeyRecord::read(r);
    return f;
}

QJsonObject NewMacroFunRecord::toJson() const
{
    return {{QStringLiteral("flag"), double(flag)},
            {QStringLiteral("totalCnt"), totalCnt},
            {QStringLiteral("placehold1"), placehold1},
            {QStringLiteral("placehold2"), placehold2},
            {QStringLiteral("placehold3"), placehold3},
            {QStringLiteral("record"), jsonRecords(record)}};
}

Decoded<NewMacroFunRecord> NewMacroFunRecord::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    NewMacroFunRecord f;
    f.flag = j.u32("flag");
    f.totalCnt = j.u8("totalCnt");
    f.placehold1 = j.u8("placehold1");
    f.placehold2 = j.u8("placehold2");
    f.placehold3 = j.u8("placehold3");
    f.record = j.recordArray<NewMacroKeyRecord, recordCount>("record", NewMacroKeyRecord::fromJson);
    return j.result(f);
}

// ---- GamepadSlotConfig ----

std::array<quint32, MapKeyRecord::keyCount> GamepadSlotConfig::standardKeyMap()
{
    using K = KeyMap;
    static constexpr std::array<K, MapKeyRecord::keyCount> keys = {
        K::K_A, K::K_B, K::K_X, K::K_Y, K::K_L1, K::K_R1, K::K_L2, K::K_R2, K::K_L3, K::K_R3, K::K_Select,
        K::K_Start, K::K_Turbo, K::K_Home, K::K_Up, K::K_Down, K::K_Left, K::K_Right, K::K_P1, K::K_P2,
        K::K_P3, K::K_P4};
    std::array<quint32, MapKeyRecord::keyCount> out{};
    for (std::size_t i = 0; i < keys.size(); ++i)
        out[i] = quint32(rawValue(keys[i]));
    return out;
}

std::array<quint32, MapKeyRecord::keyCount> GamepadSlotConfig::defaultKeyMap(GamepadMode platform)
{
    auto keys = standardKeyMap();
    const auto set = [&keys](GpMapKey position, KeyMap key) { keys[rawValue(position)] = quint32(rawValue(key)); };
    if (platform == GamepadMode::xinputMode) {
        // XInput swaps the face buttons.
        set(GpMapKey::mapKeyA, KeyMap::K_B);
        set(GpMapKey::mapKeyB, KeyMap::K_A);
        set(GpMapKey::mapKeyX, KeyMap::K_Y);
        set(GpMapKey::mapKeyY, KeyMap::K_X);
    } else if (platform == GamepadMode::switchMode) {
        set(GpMapKey::mapKeyStar, KeyMap::K_ScreenShot);
    }
    return keys;
}

std::array<quint32, MapKeyRecord::keyCount> GamepadSlotConfig::defaultKeyMap()
{
    return defaultKeyMap(GamepadManager::shared().currentPlatform);
}

GamepadSlotConfig GamepadSlotConfig::defaultConfig(GamepadMode platform)
{
    GamepadSlotConfig s;
    s.rumble = {recordTag, {1.0f, 1.0f}};
    s.joystick = {recordTag, {ActionRange{17, 128}, ActionRange{17, 128}}};
    const quint8 triggerStart = platform == GamepadMode::switchMode ? 77 : 0;
    s.trigger = {recordTag, {ActionRange{triggerStart, 255}, ActionRange{triggerStart, 255}}};
    s.mapKey = {recordTag, defaultKeyMap(platform)};
    s.macroFun.flag = recordTag;
    s.recordMacroFun = RecordMacroFunRecord::defaultRecord();
    s.xRumble = {recordTag, {}};
    return s;
}

GamepadSlotConfig GamepadSlotConfig::defaultConfig()
{
    return defaultConfig(GamepadManager::shared().currentPlatform);
}

QJsonObject GamepadSlotConfig::toJson() const
{
    return {{QStringLiteral("flag"), double(flag)},
            {QStringLiteral("crcValue"), double(crcValue)},
            {QStringLiteral("gamepadMode"), gamepadMode},
            {QStringLiteral("curSlot"), curSlot},
            {QStringLiteral("fileName"), fileName.toJson()},
            {QStringLiteral("rumble"), rumble.toJson()},
            {QStringLiteral("joystick"), joystick.toJson()},
            {QStringLiteral("trigger"), trigger.toJson()},
            {QStringLiteral("specialFeature"), specialFeature.toJson()},
            {QStringLiteral("mapKey"), mapKey.toJson()},
            {QStringLiteral("macroFun"), macroFun.toJson()},
            {QStringLiteral("recordMacroFun"), recordMacroFun.toJson()},
            {QStringLiteral("xRumble"), xRumble.toJson()}};
}

Decoded<GamepadSlotConfig> GamepadSlotConfig::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    GamepadSlotConfig s;
    s.flag = j.u32("flag");
    s.crcValue = j.u32("crcValue");
    s.gamepadMode = j.u16("gamepadMode");
    s.curSlot = j.u16("curSlot");
    s.fileName = j.record<ConfigFileName>("fileName", ConfigFileName::fromJson);
    s.rumble = j.record<RumbleParamsRecord>("rumble", RumbleParamsRecord::fromJson);
    s.joystick = j.record<JoyParamsRecord>("joystick", RangeParamsRecord::fromJson);
    s.trigger = j.record<TriggerParamsRecord>("trigger", RangeParamsRecord::fromJson);
    s.specialFeature = j.record<JoyTriggerSpecialFeatureStruct>("specialFeature", JoyTriggerSpecialFeatureStruct::fromJson);
    s.mapKey = j.record<MapKeyRecord>("mapKey", MapKeyRecord::fromJson);
    s.macroFun = j.record<NewMacroFunRecord>("macroFun", NewMacroFunRecord::fromJson);
    s.recordMacroFun = j.record<RecordMacroFunRecord>("recordMacroFun", RecordMacroFunRecord::fromJson);
    s.xRumble = j.record<XInputRumbleParamsRecord>("xRumble", RangeParamsRecord::fromJson);
    return j.result(s);
}

#include "device/GamepadSlotConfig.h"

#include "device/CustomConfigRecord.h"
#include "device/GamepadManager.h"
#include "device/GlobalTool.h"
#include "device/JsonReader.h"
#include "device/WireRecord.h"

// ---- ConfigFileName ----

QString ConfigFileName::text() const { return GlobalTool::stringFromUTF16BEBytes(name); }

ConfigFileName ConfigFileName::fromText(const QString &text)
{
    return ConfigFileName{GlobalTool::utf16BigEndianField(text, size)};
}

// ---- ControllerSlotBase ----

QList<JoyTriggerSpecialFeature> ControllerSlotBase::enabledSpecialFeatures() const
{
    QList<JoyTriggerSpecialFeature> out;
    for (quint32 bit : JoyTriggerSpecialFeature::allOptions)
        if ((specialFeature.feature | bit) == specialFeature.feature)
            out.append(JoyTriggerSpecialFeature(bit));
    return out;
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

// The slot's JSON form comes from the three-slot record's table: the
// keys are its field names.
QJsonObject GamepadSlotConfig::toJson() const { return Wire::slotToJson<CustomConfigRecord>(*this); }

Decoded<GamepadSlotConfig> GamepadSlotConfig::fromJson(const QJsonObject &object, const QString &path)
{
    JsonReader j(object, path);
    GamepadSlotConfig s;
    Wire::slotFromJson<CustomConfigRecord>(j, s);
    return j.result(s);
}

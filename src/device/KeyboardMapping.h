#pragma once

#include "device/ByteReader.h"
#include "device/KeyboardLightRecords.h"
#include "device/WireRecord.h"

#include <QByteArray>
#include <QList>

#include <array>
#include <optional>

// The kind of a key assignment.
enum class KeyboardMappingType : quint32 {
    mappingNone = 0,
    mappingKeyCode = 1,
    mappingMKey = 2,
    mappingMouse = 3,
    mappingMacro = 4,
    mappingCombine = 5,
    mappingOTHER_KEYS = 6,
};
// 0-6 give the kind; anything above gives none.
std::optional<KeyboardMappingType> keyboardMappingTypeFromRaw(quint32 raw);
// The localisation key of a kind's name ("按键" for 0-2); none from 6 on.
std::optional<QString> keyboardMappingTypeTitle(quint32 type);

// One keyboard key assignment: 12 bytes, each field u32 little-endian.
// `keyCode` is the key's matrix index, `mapping` what it does, by kind.
struct KeyboardMapping {
    quint32 keyCode = 0;
    quint32 mapping = 0;
    quint32 mappingType = 0;

    static constexpr auto fields = std::tuple{Wire::field("keyCode", &KeyboardMapping::keyCode),
                                              Wire::field("mapping", &KeyboardMapping::mapping).at(4),
                                              Wire::field("mappingType", &KeyboardMapping::mappingType).at(8)};
    static constexpr qsizetype size = 12;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(KeyboardMapping)
    TALLOWIN_WIRE_DECODE(KeyboardMapping)
    TALLOWIN_WIRE_JSON(KeyboardMapping)

    // The entry at `offset` of a reply: the two words and the type byte (a
    // type above 6 reads as none); nothing when the reply ends first.
    static std::optional<KeyboardMapping> fromReply(QByteArrayView data, qsizetype offset);
};

// The 6-byte battery and version reply of a keyboard or a receiver:
// battery, firmware version (x 100) and type (the keyboard's edition).
struct KeyboardConfig {
    quint8 battery = 0;
    quint32 version = 0;
    quint8 type = 0;

    static constexpr auto fields = std::tuple{Wire::field("battery", &KeyboardConfig::battery),
                                              Wire::field("version", &KeyboardConfig::version).at(1),
                                              Wire::field("type", &KeyboardConfig::type).at(5)};
    static constexpr qsizetype size = 6;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(KeyboardConfig)
    TALLOWIN_WIRE_DECODE(KeyboardConfig)
    TALLOWIN_WIRE_JSON(KeyboardConfig)

    // The record of a reply, or one with every field 0 when the reply is
    // shorter than the record.
    static KeyboardConfig fromReply(QByteArrayView reply) { return fromBytes(reply).value_or(KeyboardConfig{}); }
};

// A keyboard profile: the 1532-byte configuration block of the Pavlin,
// SNorrow and Tamsk keyboards. Every multi-byte value little-endian.
struct KeyboardMappingInfo {
    static constexpr int keyCount = 120;
    static constexpr qsizetype nameSize = 32;
    // The flag of a profile the keyboard has stored.
    static constexpr quint32 storedFlag = 0x20200902;

    quint32 flag = 0;
    QByteArray profileName; // text bytes, zero-padded to 32 in the block
    quint8 enable = 0;
    quint8 fnLock = 0;
    quint8 sleep_time_minute = 15;
    quint8 leds_sleep_time_minute = 15;
    std::array<KeyboardMapping, keyCount> keyboardMappings{};
    quint8 fast_setting = 0;
    quint8 volumeLv = 2;
    quint8 currentColorTheme = 1; // an LED_THEME_TYPE value
    quint8 placeHold3 = 0;
    quint32 ledsSleep = 300;
    LedSingleTheme singleTheme;
    LedLoopTheme loopTheme;
    LedColorRippleTheme colorRippleTheme;
    LedBreathingTheme breathingTheme;
    LedRippleTheme rippleTheme;
    LedKeyResonanceTheme keyResonanceTheme;
    LedStarlightTheme starlightTheme;
    quint8 led_custom_enable = 0;
    quint8 placeHold4 = 0;
    quint8 placeHold5 = 0;

    using R = KeyboardMappingInfo;
    static constexpr auto fields = std::tuple{
        Wire::field("flag", &R::flag),
        Wire::bytes("profileName", &R::profileName, nameSize).at(4),
        Wire::field("enable", &R::enable).at(36),
        Wire::field("fnLock", &R::fnLock),
        Wire::field("sleep_time_minute", &R::sleep_time_minute),
        Wire::field("leds_sleep_time_minute", &R::leds_sleep_time_minute),
        Wire::field("keyboardMappings", &R::keyboardMappings).at(40),
        Wire::field("fast_setting", &R::fast_setting).at(1480),
        Wire::field("volumeLv", &R::volumeLv),
        Wire::field("currentColorTheme", &R::currentColorTheme),
        Wire::field("placeHold3", &R::placeHold3),
        Wire::field("ledsSleep", &R::ledsSleep).at(1484),
        Wire::field("singleTheme", &R::singleTheme).at(1488),
        Wire::field("loopTheme", &R::loopTheme).at(1493),
        Wire::field("colorRippleTheme", &R::colorRippleTheme).at(1495),
        Wire::field("breathingTheme", &R::breathingTheme).at(1498),
        Wire::field("rippleTheme", &R::rippleTheme).at(1504),
        Wire::field("keyResonanceTheme", &R::keyResonanceTheme).at(1510),
        Wire::field("starlightTheme", &R::starlightTheme).at(1519),
        Wire::field("led_custom_enable", &R::led_custom_enable).at(1529),
        Wire::field("placeHold4", &R::placeHold4),
        Wire::field("placeHold5", &R::placeHold5),
    };
    static constexpr qsizetype size = 1532;
    static_assert(Wire::checkLayout(fields, size));
    static constexpr qsizetype enableOffset = Wire::offsetOf(fields, "enable");
    static constexpr qsizetype ledCustomEnableOffset = Wire::offsetOf(fields, "led_custom_enable");

    // Offset of key k's entry in the block.
    static constexpr quint32 mappingOffset(int key) { return quint32(40 + 12 * key); }

    void write(ByteWriter &w) const;
    static KeyboardMappingInfo read(ByteReader &r);
    // Always the whole 1532-byte block: a name longer than 32 bytes is cut
    // at the last whole UTF-8 character that fits, a shorter one padded.
    QByteArray toBytes() const;
    // The profile in the first 1532 bytes (later bytes are ignored); an
    // error for fewer. Each entry's key is its first byte, and a type above
    // 6 reads as none.
    static Decoded<KeyboardMappingInfo> fromBytes(QByteArrayView bytes);
    friend bool operator==(const KeyboardMappingInfo &, const KeyboardMappingInfo &) = default;

    // The JSON form: every key required.
    QJsonObject toJson() const { return Wire::toJson(*this); }
    static Decoded<KeyboardMappingInfo> fromJson(const QJsonObject &object, const QString &path = {})
    {
        return Wire::fromJson<KeyboardMappingInfo>(object, path);
    }
    // The JSON as UTF-8 bytes.
    QByteArray jsonString() const;

    static KeyboardMappingInfo defaultConfig() { return {}; }

    // The name cut to the block's 32 bytes at a character boundary.
    static QByteArray fittedName(const QByteArray &name);
};

// One paired wireless accessory as the keyboard's accessory block describes
// it: 16 header bytes and four key assignments, then the program's own
// bookkeeping (its place among the paired accessories, battery).
struct QUORL_KEYBOARD_MAPPING_INFO {
    quint32 flag = 0;
    quint32 uuid = 0;
    quint16 bt_addr_hi = 0;
    quint16 reserve = 0;
    quint8 DeviceType = 0;
    quint8 KeyCount = 0;
    quint8 connectStatus = 0;
    quint8 DevIndex = 0;
    std::array<KeyboardMapping, 4> keyboard_mappings{};
    quint8 realIndex = 0;
    quint8 playIndex = 0;
    quint8 bettary = 0;
    friend bool operator==(const QUORL_KEYBOARD_MAPPING_INFO &, const QUORL_KEYBOARD_MAPPING_INFO &) = default;
};

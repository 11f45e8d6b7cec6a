#pragma once

#include "device/KeyboardMapping.h"
#include "device/WireRecord.h"

#include <QByteArray>
#include <QJsonObject>

#include <array>
#include <optional>

// The Trevel keyboard's light effects (a profile's `theme`), 0-21.
enum class LEDThemeType : quint8 {
    none, steadyOn, waves, tide, rippleNew, whirlpool, windmill, rainbow, starFlash, matrix, windowHrioSweep,
    floatingClouds, sin, starlight, starhine, rain, pinball, keyResonance, diffusion, laser, ripple, max,
};
// The effect of a raw value; nothing from 22 on.
std::optional<LEDThemeType> trevelThemeFromRaw(quint8 raw);

// The colour of a Trevel profile's light effect.
struct KeyboardTrevelColor {
    quint8 r = 0;
    quint8 g = 0;
    quint8 b = 0;

    static constexpr auto fields = std::tuple{Wire::field("r", &KeyboardTrevelColor::r),
                                              Wire::field("g", &KeyboardTrevelColor::g),
                                              Wire::field("b", &KeyboardTrevelColor::b)};
    static constexpr qsizetype size = 3;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(KeyboardTrevelColor)
    TALLOWIN_WIRE_JSON(KeyboardTrevelColor)
};

// A Trevel keyboard profile: the keyboard's 1500-byte configuration block,
// every multi-byte value little-endian, and its JSON form in the stored
// profile list (keys are the field names, every key required). Bytes 1482
// to 1499 (`theme` to `reserve2`) are the lighting section, which the
// lighting page writes on its own.
struct KeyboardTrevelMappingInfo {
    static constexpr int keyCount = 120;
    static constexpr qsizetype nameSize = 32;
    // The flag of a profile that holds a configuration.
    static constexpr quint32 storedFlag = 0x20200902;

    quint32 flag = 0;
    QByteArray profileName = QByteArray(nameSize, '\0'); // UTF-16 BE name bytes
    quint8 enable = 0;
    quint8 fnLock = 0;
    quint8 sleepTimeMinute = 0;
    quint8 ledsSleepTimeMinute = 0;
    std::array<KeyboardMapping, keyCount> keyboardMappings{};
    quint8 fastSetting = 0;
    quint8 volumeLv = 2;
    quint8 theme = quint8(LEDThemeType::keyResonance);
    KeyboardTrevelColor color;
    quint8 brightness = 0;
    quint8 speed = 0;
    quint8 direction = 0;
    QByteArray reserve = QByteArray(3, '\0');
    quint32 ledsSleep = 0;
    quint8 ledCustomEnable = 0;
    quint8 dynamicLighting = 0;
    quint8 quorlSyncSleepTimeWithKeyboard = 0;
    quint8 reserve2 = 0;

    using R = KeyboardTrevelMappingInfo;
    static constexpr auto fields = std::tuple{
        Wire::field("flag", &R::flag),
        Wire::bytes("profileName", &R::profileName, nameSize).at(4),
        Wire::field("enable", &R::enable).at(36),
        Wire::field("fnLock", &R::fnLock),
        Wire::field("sleepTimeMinute", &R::sleepTimeMinute),
        Wire::field("ledsSleepTimeMinute", &R::ledsSleepTimeMinute),
        Wire::field("keyboardMappings", &R::keyboardMappings).at(40),
        Wire::field("fastSetting", &R::fastSetting).at(1480),
        Wire::field("volumeLv", &R::volumeLv),
        Wire::field("theme", &R::theme).at(1482),
        Wire::field("color", &R::color).at(1483),
        Wire::field("brightness", &R::brightness).at(1486),
        Wire::field("speed", &R::speed),
        Wire::field("direction", &R::direction),
        Wire::bytes("reserve", &R::reserve, 3).at(1489),
        Wire::field("ledsSleep", &R::ledsSleep).at(1492),
        Wire::field("ledCustomEnable", &R::ledCustomEnable).at(1496),
        Wire::field("dynamicLighting", &R::dynamicLighting),
        Wire::field("quorlSyncSleepTimeWithKeyboard", &R::quorlSyncSleepTimeWithKeyboard),
        Wire::field("reserve2", &R::reserve2).at(1499),
    };
    static constexpr qsizetype size = 1500;
    static_assert(Wire::checkLayout(fields, size));
    static constexpr qsizetype lightingOffset = Wire::offsetOf(fields, "theme");
    static constexpr qsizetype lightingSize = size - lightingOffset;

    // Offset of key k's entry in the block.
    static constexpr quint32 mappingOffset(int key) { return quint32(40 + 12 * key); }

    // Name and reserve bytes cut or zero-filled to their width.
    void write(ByteWriter &w) const;
    // Each entry's key is its first byte; a type above 6 reads as none.
    static KeyboardTrevelMappingInfo read(ByteReader &r);
    // Always the whole 1500-byte block.
    QByteArray toBytes() const { return encodeRecord(*this); }
    // The profile in the first 1500 bytes (later ones ignored); an error
    // for fewer.
    static Decoded<KeyboardTrevelMappingInfo> fromBytes(QByteArrayView bytes)
    {
        return decodeRecord<KeyboardTrevelMappingInfo>(bytes);
    }
    // The 18 bytes of the lighting section.
    QByteArray lightingBytes() const { return toBytes().mid(lightingOffset); }
    bool holdsConfiguration() const { return flag == storedFlag; }
    friend bool operator==(const KeyboardTrevelMappingInfo &, const KeyboardTrevelMappingInfo &) = default;

    QJsonObject toJson() const { return Wire::toJson(*this); }
    static Decoded<KeyboardTrevelMappingInfo> fromJson(const QJsonObject &object, const QString &path = {})
    {
        return Wire::fromJson<KeyboardTrevelMappingInfo>(object, path);
    }
};

// The Trevel keyboard's custom per-key lighting: the 320-byte block the
// lighting page writes with the custom-colour command. 3 colour bytes (r,
// g, b) per key index; no decoder and no JSON form.
struct LEDTrevelCustomTheme {
    static constexpr qsizetype colourSize = 261;

    quint8 brightness = 0;
    quint8 speed = 0;
    quint8 reserve2 = 0;
    quint8 reserve3 = 0;
    quint8 reserve4 = 0;
    quint8 reserve5 = 0;
    quint8 reserve6 = 0;
    quint8 reserve7 = 0;
    QByteArray color; // cut or zero-filled to 261 bytes in the block
    std::array<std::array<quint16, 6>, 4> used{};
    quint8 isDone = 0;
    quint16 crc = 0;

    using R = LEDTrevelCustomTheme;
    static constexpr auto fields = std::tuple{
        Wire::field("brightness", &R::brightness),
        Wire::field("speed", &R::speed),
        Wire::field("reserve2", &R::reserve2),
        Wire::field("reserve3", &R::reserve3),
        Wire::field("reserve4", &R::reserve4),
        Wire::field("reserve5", &R::reserve5),
        Wire::field("reserve6", &R::reserve6),
        Wire::field("reserve7", &R::reserve7),
        Wire::bytes("color", &R::color, colourSize).at(8),
        Wire::field("used", &R::used).at(269),
        Wire::field("isDone", &R::isDone).at(317),
        Wire::field("crc", &R::crc).at(318),
    };
    static constexpr qsizetype size = 320;
    static_assert(Wire::checkLayout(fields, size));

    void write(ByteWriter &w) const;
    static LEDTrevelCustomTheme read(ByteReader &r) { return Wire::read<LEDTrevelCustomTheme>(r); }
    QByteArray toBytes() const { return encodeRecord(*this); }
    friend bool operator==(const LEDTrevelCustomTheme &, const LEDTrevelCustomTheme &) = default;
};

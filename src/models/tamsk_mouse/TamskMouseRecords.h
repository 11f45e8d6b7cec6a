#pragma once

#include "device/KeyboardMapping.h"
#include "device/WireRecord.h"

#include <QByteArray>
#include <QJsonObject>

#include <array>

// One sensitivity stage of a Tamsk mouse profile: in use, and the two
// axes' values (5 bytes, little-endian).
struct SDPIConfig {
    quint8 enable = 0;
    quint16 xValue = 0;
    quint16 yValue = 0;

    static constexpr auto fields = std::tuple{Wire::field("enable", &SDPIConfig::enable),
                                              Wire::field("xValue", &SDPIConfig::xValue).at(1),
                                              Wire::field("yValue", &SDPIConfig::yValue).at(3)};
    static constexpr qsizetype size = 5;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(SDPIConfig)
    TALLOWIN_WIRE_JSON(SDPIConfig)
};

// The mouse's three main buttons, in the order of a profile's first
// assignments.
enum class STamskMouseAllKeyType : quint8 { leftButton, rightButton, middleButton };

// One Tamsk mouse profile: the mouse's 140-byte configuration block
// (multi-byte values little-endian) and its JSON form in the stored profile
// list (keys are the field names; every key, all six stages and all five
// assignments are required). A name longer than its 32 bytes is cut in the
// block and refused in the JSON form; unused stages and assignments are
// zero.
struct STamskMouseStruct {
    static constexpr qsizetype nameSize = 32;
    static constexpr int stageCount = 6;
    static constexpr int keyCount = 5;
    static constexpr quint32 storedFlag = 0x20200902;

    quint32 flag = storedFlag;
    QByteArray profileName = QByteArray(nameSize, '\0'); // UTF-16 BE name bytes
    quint8 enable = 1;
    quint8 dpiIndex = 0;
    std::array<SDPIConfig, stageCount> dpiConfig{{{1, 800, 800},
                                                  {1, 1200, 1200},
                                                  {1, 1600, 1600},
                                                  {1, 2400, 2400},
                                                  {1, 3200, 3200},
                                                  {1, 6400, 6400}}};
    quint8 wheelDirection = 0;
    quint8 wheelSpeed = 1;
    quint16 pollrate = 500;
    quint8 lod = 0;
    quint8 left_right_swap = 0;
    QByteArray reserve = QByteArray(6, '\0');
    std::array<KeyboardMapping, keyCount> keyboardMappings{};

    using R = STamskMouseStruct;
    static constexpr auto fields = std::tuple{
        Wire::field("flag", &R::flag),
        Wire::bytes("profileName", &R::profileName, nameSize).at(4),
        Wire::field("enable", &R::enable).at(36),
        Wire::field("dpiIndex", &R::dpiIndex).at(37),
        Wire::field("dpiConfig", &R::dpiConfig).at(38),
        Wire::field("wheelDirection", &R::wheelDirection).at(68),
        Wire::field("wheelSpeed", &R::wheelSpeed).at(69),
        Wire::field("pollrate", &R::pollrate).at(70),
        Wire::field("lod", &R::lod).at(72),
        Wire::field("left_right_swap", &R::left_right_swap).at(73),
        Wire::bytes("reserve", &R::reserve, 6).at(74),
        Wire::field("keyboardMappings", &R::keyboardMappings).at(80),
    };
    static constexpr qsizetype size = 140;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(STamskMouseStruct)
    TALLOWIN_WIRE_DECODE(STamskMouseStruct)
    TALLOWIN_WIRE_JSON(STamskMouseStruct)

    static STamskMouseStruct defaultConfig() { return {}; }

    // The fields the pages write one at a time, at their block offsets.
    enum class Field : quint8 {
        profileName,
        dpiIndex,
        dpiConfig,
        wheelDirection,
        wheelSpeed,
        pollrate,
        lod,
        leftRightSwap,
        keyboardMappings,
    };
    // Where `field` starts in the block and its bytes as this record holds
    // them (a name padded or cut to its 32 bytes).
    static int offsetOf(Field field);
    QByteArray fieldBytes(Field field) const;
};

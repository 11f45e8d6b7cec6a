#pragma once

// The Pavlin Mirel mouse's request packet, its request kinds and the
// records the mouse protocol and the mouse pages share.
//
// A packet is a 4-byte header (report kind cut to 5 bits, group, command,
// access: 0x01 read, 0x04 write; answers carry 0x11 and 0x14) followed by
// at most 60 payload bytes; it goes out as one 64-byte output report whose
// report id is the kind byte.

#include "device/ByteReader.h"
#include "device/DeviceType.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace MousePacket {
constexpr quint8 readAccess = 0x01;
constexpr quint8 writeAccess = 0x04;
constexpr quint8 readAnswer = 0x11;
constexpr quint8 writeAnswer = 0x14;
constexpr quint8 kindMouse = 0x01;
constexpr quint8 kindReceiver = 0x06;
constexpr quint8 kindNotice = 0x0B;

// The header as one 32-bit value (kind + group << 8 + command << 16 +
// access << 24).
constexpr quint32 header(quint8 kind, quint8 group, quint8 command, quint8 access)
{
    return quint32(kind) | quint32(group) << 8 | quint32(command) << 16 | quint32(access) << 24;
}
} // namespace MousePacket

// [header & 0x1F, header >> 8, header >> 16, header >> 24] + payload.
QByteArray makeMousePacket(quint32 header, const QByteArray &payload = {});

enum class HeartbeatType : quint8 { close = 0, open = 1, heartbeat = 2, wakeup = 3 };
enum class LightEffectMode : quint8 { off = 0, steady, breathing, rainbow, wave, ripple, reactive };
enum class BatteryStatus : quint8 { normal = 0, low = 1, critical = 2 };
enum class HandMode : quint8 { leftHand = 0, rightHand = 1 };

// A raw light mode: 7 or more gives none.
std::optional<LightEffectMode> lightEffectModeFrom(quint8 raw);

struct LightEffectConfig {
    quint8 group = 0;
    LightEffectMode mode = LightEffectMode::off;
    quint8 speed = 0;
    quint8 brightness = 0;
    quint8 red = 0;
    quint8 green = 0;
    quint8 blue = 0;
    bool operator==(const LightEffectConfig &) const = default;
};

struct BatteryInfo {
    quint16 voltage = 0;
    quint16 percentage = 0;
    BatteryStatus status = BatteryStatus::normal;
    bool operator==(const BatteryInfo &) const = default;
};

struct MacroConfig {
    quint8 index = 0;
    quint16 repeatCount = 0;
    quint32 macroHandle = 0;
    quint16 cycleTime = 0;
    QString macroName;
    QByteArray macroData;
};

struct DPIConfig {
    quint8 maxLevel = 0;
    quint8 currentIndex = 0;
    QList<quint16> dpiValues;
    bool operator==(const DPIConfig &) const = default;
    QJsonObject toJson() const;
    static Decoded<DPIConfig> fromJson(const QJsonValue &v);
};

struct XYAxisDPIConfig {
    quint8 axis = 0; // 0 X, 1 Y
    quint8 enableMask = 0;
    QList<quint16> dpiValues;
    bool operator==(const XYAxisDPIConfig &) const = default;
    QJsonObject toJson() const;
    static Decoded<XYAxisDPIConfig> fromJson(const QJsonValue &v);
};

// One sensor axis of the six DPI levels as the pages hold it.
struct XYDPIData {
    QString axis = QStringLiteral("X");
    QList<bool> enables;
    QList<quint16> dpis;
    bool operator==(const XYDPIData &) const = default;
    static XYDPIData fromAxisConfig(const XYAxisDPIConfig &c);
    // Flags at position 8 or later are dropped.
    XYAxisDPIConfig toAxisConfig(quint8 axis) const;
    QJsonObject toJson() const;
    static Decoded<XYDPIData> fromJson(const QJsonValue &v);
};

struct MouseFunctionKeyModel {
    bool isMacro = false;
    quint8 hardwareIndex = 0;
    quint32 functionIndex = 0;
    // In a stored profile, the name of the macro the button runs (empty in
    // what the mouse reports, and in profiles stored before the entry
    // named its macro). Stored only when set.
    QString macroName = {};
    bool operator==(const MouseFunctionKeyModel &) const = default;
    QJsonObject toJson() const;
    static Decoded<MouseFunctionKeyModel> fromJson(const QJsonValue &v);
};

struct GameModeKeyConfig {
    quint8 keyIndex = 0;
    bool isBlocked = false;
    bool operator==(const GameModeKeyConfig &) const = default;
};

QJsonObject handModeJson(HandMode mode);
Decoded<HandMode> handModeFromJson(const QJsonValue &v);

// One mouse profile as the pages edit it and the profile store keeps it.
struct MouseSlotConfig {
    QString configName;
    HandMode handMode = HandMode::rightHand;
    QList<MouseFunctionKeyModel> functionKey;
    QList<XYAxisDPIConfig> xyAxisDPIConfig;
    XYDPIData xyDPIData;
    DPIConfig dpiConfig;
    qint64 mouseReportRateLevel = 0;
    qint64 mouseDpiHz = 500;
    qint64 mouseLODDistance = 1;
    qint64 mouseWheelDirection = 0;
    qint64 mouseSpeed = 0;
    qint64 mouseMacroKey = 10;

    bool operator==(const MouseSlotConfig &) const = default;
    static MouseSlotConfig makeDefault();
    QJsonObject toJson() const;
    // Every key is required; a missing or mistyped one fails the decode.
    static Decoded<MouseSlotConfig> fromJson(const QJsonValue &v);
};

// The request kinds of the mouse protocol. The first 18 carry values.
struct RequestType {
    enum class Kind {
        mouseDpiConfig, mouseFunctionKeyConfig, mouseReportRateConfig, mouseMacroConfig, mouseLightEffect,
        configMouseWheelDirection, readDeviceName, configureDeviceName, configureLODDistance, mouseHeartbeat,
        mouseWheelSpeedConfig, mouseHandModeConfig, mouseProfileConfig, mouseXYAxisDPI, mouseXYAxisDPIConfig,
        mouseGameModeConfig, mouseKeyTriggerLevelConfig, mouse24GPairConfig,
        // Without values.
        mouseReceiverVersion, mouseVersion, mouseActivity, mouseBattery, mouseChargingStatus, mouseDpiValue,
        mouseDeviceSN, mouseFunctionKey, mouseGetKeyConfig, mouseReportRate, mouseWheelSpeed, mouseHandMode,
        mouseProfile, mouseFactoryReset, mouseCreateNewConfigFactoryReset, mouseWheelDirection, readLODDistance,
        mouseLightEffectRead, mouseGameMode, mouseKeyTriggerLevel, mouse24GPair, mouseGetType,
    };
    static constexpr int kindCount = 40;

    Kind kind = Kind::mouseVersion;
    // The values of the kinds that carry them (each kind reads its own).
    quint8 a = 0; // maxDpi, keyIndex, currentIndex, direction, distance, speed, index, xy, mode, cmd
    quint8 b = 0; // currentIndex of mouseDpiConfig
    quint32 value = 0; // dpiValue, functionIndex, address
    bool flag = false; // isLeftHanded
    HeartbeatType heartbeat = HeartbeatType::close;
    MacroConfig macro;
    LightEffectConfig light;
    XYAxisDPIConfig axis;
    QList<GameModeKeyConfig> gameKeys;
    QByteArray bytes; // device name bytes, trigger levels

    static RequestType plain(Kind k) { RequestType r; r.kind = k; return r; }
    static RequestType dpiConfig(quint8 maxDpi, quint8 currentIndex, quint16 dpi);
    static RequestType functionKeyConfig(quint8 keyIndex, quint32 functionIndex);
    static RequestType reportRateConfig(quint8 currentIndex);
    static RequestType macroConfig(const MacroConfig &c);
    static RequestType lightEffect(const LightEffectConfig &c);
    static RequestType wheelDirection(quint8 direction);
    static RequestType readName(const QByteArray &payload);
    static RequestType configureName(const QByteArray &payload);
    static RequestType lodDistance(quint8 distance);
    static RequestType heartbeatRequest(HeartbeatType t);
    static RequestType wheelSpeed(quint8 speed);
    static RequestType handModeConfig(bool isLeftHanded);
    static RequestType profileConfig(quint8 index);
    static RequestType xyAxisDPI(quint8 xy);
    static RequestType xyAxisDPIConfig(const XYAxisDPIConfig &c);
    static RequestType gameModeConfig(quint8 mode, const QList<GameModeKeyConfig> &keys);
    static RequestType keyTriggerLevelConfig(quint8 cmd, const QByteArray &levels);
    static RequestType pairConfig(quint32 address);
};

// The packet of a request; nothing for a value the device cannot take (a
// wheel direction above 1, a lift-off distance outside 1-2, a macro handle
// of 0x10000 or more, a payload past 60 bytes): such a request is refused
// and nothing is sent.
std::optional<QByteArray> buildMouseRequest(const RequestType &request);

// The version text of an answer: byte 8, "." (".0" under 10), byte 14.
QString mouseVersionText(quint8 major, quint8 minor);

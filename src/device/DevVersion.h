#pragma once

#include "device/WireRecord.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// A device's firmware version record: 6 bytes, little-endian.
struct DevVersion {
    quint16 mainVersion = 0; // version x 100 (102 is 1.02)
    quint16 betaVersion = 0; // 0 for a release
    quint16 reversion = 0;   // the product id where the device gives one

    static constexpr auto fields = std::tuple{Wire::field("mainVersion", &DevVersion::mainVersion),
                                              Wire::field("betaVersion", &DevVersion::betaVersion).at(2),
                                              Wire::field("reversion", &DevVersion::reversion).at(4)};
    static constexpr qsizetype size = 6;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(DevVersion)
    TALLOWIN_WIRE_DECODE(DevVersion)

    // The localised "当前固件版本", then "V1.02", then " beta 3" for a beta.
    QString versionText() const;
    // "V1.02" or "V2.50 beta 3", without the localised prefix.
    QString shortText() const;
};

// The version in the first 6 bytes; none when fewer.
std::optional<DevVersion> readDevVersion(QByteArrayView bytes);

// The device's default lighting.
struct RGBDefaultColorConfig {
    quint8 lightmode = 0;
    std::array<quint8, 3> color{}; // red, green, blue
    quint32 product_id = 0;

    static constexpr auto fields = std::tuple{Wire::field("lightmode", &RGBDefaultColorConfig::lightmode),
                                              Wire::field("color", &RGBDefaultColorConfig::color).at(1),
                                              Wire::field("product_id", &RGBDefaultColorConfig::product_id).at(4)};
    static constexpr qsizetype size = 8;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(RGBDefaultColorConfig)
};

// The PlinketPro controller's 26-byte device-information block.
struct PlinketProDeviceInfo {
    DevVersion controller; // shown for the controller and its bootloader
    DevVersion second;     // carried only
    DevVersion receiver;   // shown for the receiver and its bootloader
    RGBDefaultColorConfig lighting;

    static constexpr auto fields = std::tuple{Wire::field("controller", &PlinketProDeviceInfo::controller),
                                              Wire::field("second", &PlinketProDeviceInfo::second).at(6),
                                              Wire::field("receiver", &PlinketProDeviceInfo::receiver).at(12),
                                              Wire::field("lighting", &PlinketProDeviceInfo::lighting).at(18)};
    static constexpr qsizetype size = 26;
    static_assert(Wire::checkLayout(fields, size));
    TALLOWIN_WIRE_RECORD(PlinketProDeviceInfo)
    TALLOWIN_WIRE_DECODE(PlinketProDeviceInfo)
};

// None when fewer than 26 bytes; bytes after the 26th are ignored.
std::optional<PlinketProDeviceInfo> parseDeviceInfoBlock(QByteArrayView bytes);
